#include "screens/parent/parent_child_card.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"
#include "widgets/child_avatar.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

const SchoolClass* ParentChildCard::classOf(const ChildProfile& child, const QList<SchoolClass>& classes) {
    if (!child.assignedClassId) return nullptr;
    for (const SchoolClass& schoolClass : classes)
        if (schoolClass.id == *child.assignedClassId) return &schoolClass;
    return nullptr;
}

ParentChildCard::ParentChildCard(const ChildProfile& child, const QList<SchoolClass>& classes,
                                 QWidget* parent)
    : PremiumCard(nullptr, parent) {
    setObjectName(u"parentChildCard"_s);
    // Laid by hand, not a ListTile: the home's head card, its large avatar beside the name and class pill.
    auto* content = new QWidget;
    auto* row = rowLayout(content, 18, {20, 20, 20, 20});
    row->addWidget(new ChildAvatar(child.childInfo, AppTheme::color(Palette::orange500), 68, content));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    auto* name = wrappedLabel(child.childInfo.fullName(), AppTheme::font(TextStyle::title),
                              AppTheme::textDark, content);
    name->setObjectName(u"childNameLabel"_s);
    texts->addWidget(name);

    const SchoolClass* schoolClass = classOf(child, classes);
    const QColor colour = schoolClass ? schoolClass->color : AppTheme::color(AppTheme::textGrey);
    auto* pill = new QWidget(content);
    pill->setObjectName(u"classPill"_s);
    QColor tint = colour;
    tint.setAlphaF(0.12);
    Style::surface(pill, {.background = tint, .radius = 12});
    auto* pillRow = rowLayout(pill, 6, {10, 4, 12, 4});
    const IconData icon =
        schoolClass ? IconData::from(schoolClass->icon) : IconData::material(MaterialIcons::hourglass_empty);
    pillRow->addWidget(new UniversalIcon(icon, colour, 16, pill));
    m_class = themedLabel(schoolClass ? u"Classe: "_s + schoolClass->name : u"In attesa di classe"_s,
                          AppTheme::font(TextStyle::caption, QFont::Bold), colour, pill);
    m_class->setObjectName(u"classPillLabel"_s);
    pillRow->addWidget(m_class);
    texts->addWidget(pill, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);

    setChild(content);
    setAccessibleName(child.childInfo.fullName());
    setAccessibleDescription(m_class->text());
}

QString ParentChildCard::classText() const {
    return m_class->text();
}
