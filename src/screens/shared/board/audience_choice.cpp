/*
 * Fills an audience drop-down whose items carry TargetAudience values as item data, and a class
 * drop-down with class names shown and class ids as data. audience() and classId() read that item
 * data back. showClassPicker() runs once at construction and again on each audience change, and
 * shows the class picker only for a class audience when classes exist.
 */
#include "screens/shared/board/audience_choice.h"

#include "theme/app_theme.h"
#include "widgets/box_layouts.h"
#include "widgets/themed_label.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// setBuddy ties the caption to the combo, so the label's shortcut focuses the drop-down.
QComboBox* dropDown(const QString& label, const QString& name, QLabel* caption, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setAccessibleName(label);
    combo->setMinimumHeight(44);
    combo->setFont(AppTheme::bodyLarge());
    caption->setBuddy(combo);
    return combo;
}

} // namespace

AudienceChoice::AudienceChoice(bool offerEducators, QList<SchoolClass> classes, QWidget* parent)
    : QWidget(parent)
    , m_classes(std::move(classes)) {
    auto* column = columnLayout(this, 6);

    const QString audienceText = u"Visibile a:"_s;
    auto* audienceLabel =
        themedLabel(audienceText, AppTheme::font(TextStyle::body, QFont::DemiBold), AppTheme::textDark, this);
    column->addWidget(audienceLabel);
    m_audience = dropDown(audienceText, u"audienceComboBox"_s, audienceLabel, this);
    m_audience->addItem(u"Tutta la scuola"_s, QVariant::fromValue(TargetAudience::all));
    // Without this item the list has three entries and the indices shift, which is why the
    // audience is read from item data and never by index.
    if (offerEducators)
        m_audience->addItem(u"Solo Educatori"_s, QVariant::fromValue(TargetAudience::educators));
    m_audience->addItem(u"Solo Genitori"_s, QVariant::fromValue(TargetAudience::parents));
    m_audience->addItem(u"Specifica Classe"_s, QVariant::fromValue(TargetAudience::specificClass));
    column->addWidget(m_audience);

    const QString classText = u"Seleziona Classe"_s;
    m_classLabel =
        themedLabel(classText, AppTheme::font(TextStyle::body, QFont::DemiBold), AppTheme::textDark, this);
    column->addWidget(m_classLabel);
    m_class = dropDown(classText, u"classComboBox"_s, m_classLabel, this);
    for (const SchoolClass& schoolClass : m_classes)
        m_class->addItem(schoolClass.name, schoolClass.id);
    column->addWidget(m_class);

    connect(m_audience, &QComboBox::currentIndexChanged, this, &AudienceChoice::showClassPicker);
    // Run once so the first item, "Tutta la scuola", starts with the class picker hidden before
    // any change signal fires.
    showClassPicker();
}

TargetAudience AudienceChoice::audience() const {
    return m_audience->currentData().value<TargetAudience>();
}

std::optional<QString> AudienceChoice::classId() const {
    // With no classes the class combo is empty; this returns no id instead of reading an empty
    // current item.
    if (audience() != TargetAudience::specificClass || m_classes.isEmpty()) return std::nullopt;
    return m_class->currentData().toString();
}

void AudienceChoice::showClassPicker() {
    const bool shown = audience() == TargetAudience::specificClass && !m_classes.isEmpty();
    m_classLabel->setVisible(shown);
    m_class->setVisible(shown);
}
