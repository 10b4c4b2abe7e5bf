#include "screens/educator/class_roster_card.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/child_avatar.h"
#include "widgets/premium_card.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

UniversalIcon* markIcon(char32_t icon, QRgb colour, const QString& name, QWidget* parent) {
    auto* mark = new UniversalIcon(IconData::material(icon), QColor::fromRgba(colour), 20, parent);
    mark->setObjectName(name);
    mark->setAccessibleName(name);
    return mark;
}

} // namespace

PremiumCard* classRosterCard(const ChildProfile& child, const QColor& classColour, QDate today,
                             QWidget* parent) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(14);
    row->addWidget(new ChildAvatar(child.childInfo, classColour, 48, content));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto* name = themedLabel(child.childInfo.fullName(), AppTheme::font(TextStyle::bodyLarge, QFont::Bold),
                             AppTheme::textDark, content);
    name->setObjectName(u"childNameLabel"_s);
    titleRow->addWidget(name);
    switch (birthday::markFor(child.childInfo.dateOfBirth.date(), today)) {
    case birthday::Mark::today:
        titleRow->addWidget(markIcon(MaterialIcons::cake, Palette::pinkA200, u"Compleanno oggi"_s, content));
        break;
    case birthday::Mark::tomorrow:
        titleRow->addWidget(
            markIcon(MaterialIcons::hourglass_bottom, Palette::orange500, u"Compleanno domani"_s, content));
        titleRow->addWidget(markIcon(MaterialIcons::celebration, Palette::orange500, u"Festa"_s, content));
        break;
    case birthday::Mark::none:
        break;
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    auto* born = themedLabel(birthday::bornOnText(child.childInfo, today),
                             AppTheme::font(TextStyle::footnote), Palette::grey600, content);
    born->setObjectName(u"bornOnLabel"_s);
    texts->addWidget(born);
    row->addLayout(texts, 1);
    row->addWidget(new UniversalIcon(IconData::material(MaterialIcons::chevron_right),
                                     AppTheme::color(AppTheme::textGrey), 24, content));

    auto* card = new PremiumCard(content, parent);
    card->setObjectName(u"rosterCard"_s);
    card->setClickable(true);
    card->setAccessibleName(child.childInfo.fullName());
    return card;
}
