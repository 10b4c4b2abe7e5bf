/*
 * Shared builders for the registration steps: text fields with an optional " *" marker and
 * validator, the M/F gender chips, the relation combo box, the titled section card each step wraps
 * its form in, and the width-capped scrolling page. GenderChoice reports "nothing chosen" as
 * std::nullopt, while RelationChoice always holds one of its three items.
 */
#include "screens/registration/registration_fields.h"

#include "services/rules/registration_rules.h"
#include "theme/app_theme.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"
#include "widgets/chip_group.h"
#include "widgets/premium_card.h"
#include "widgets/scrolling_column.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace registration {

namespace {
// Scrolling registration pages never grow wider than 760 pixels, however wide the window is.
constexpr int maxPageWidth = 760;
}

TextField* buildTextField(const QString& label, char32_t icon, const QString& editName, QWidget* parent,
                          bool isPassword, bool isRequired) {
    // Required fields get " *" appended, so "Nome" becomes "Nome *"; the same flag decides below
    // whether the required validator is attached.
    auto* field = new TextField(isRequired ? label + u" *"_s : label, editName, parent);
    field->setPrefixIcon(icon);
    // Long labels (the invoice holder's) wrap instead of widening the page beyond a narrow window.
    for (QLabel* caption : field->findChildren<QLabel*>())
        if (caption->buddy() == field->lineEdit()) caption->setWordWrap(true);
    if (isPassword) {
        field->setPassword(true);
        // The password rule applies even when isRequired is false. A text of only spaces gets the
        // required message; otherwise the untrimmed length is compared with minPasswordLength, so
        // spaces count toward it.
        field->setValidator([](const QString& text) {
            if (text.trimmed().isEmpty()) return requiredMessage;
            return text.size() < minPasswordLength ? shortPasswordMessage : QString();
        });
    } else if (isRequired) {
        // A field that is neither a password nor required gets no validator at all, and always
        // passes.
        field->setValidator(TextField::required(requiredMessage));
    }
    return field;
}

} // namespace registration

namespace {

QLabel* choiceLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(AppTheme::font(TextStyle::body, QFont::DemiBold));
    return label;
}

} // namespace

GenderChoice::GenderChoice(const QString& label, const QString& name, QWidget* parent)
    : QWidget(parent) {
    setObjectName(name);
    auto* column = columnLayout(this, 6);
    column->addWidget(choiceLabel(label, this));
    m_chips = new ChipGroup(ChipGroup::Mode::Choice, this);
    m_chips->setAccessibleName(label);
    // Each chip's value and text are the same letter, so value() returns "M" or "F".
    for (const QString& gender : {u"M"_s, u"F"_s}) {
        Chip* chip = m_chips->addChip(gender, gender);
        // The accessible name joins the label and the letter, so "Sesso *" gives "Sesso * M".
        chip->setAccessibleName(label + u' ' + gender);
    }
    column->addWidget(m_chips);
}

std::optional<QString> GenderChoice::value() const {
    const QVariant selected = m_chips->selectedValue();
    // With no chip selected the result is std::nullopt, not an empty string.
    if (!selected.isValid()) return std::nullopt;
    return selected.toString();
}

void GenderChoice::setValue(const QString& gender) {
    // An empty string clears the selection instead of asking for a value that no chip has.
    m_chips->setSelectedValue(gender.isEmpty() ? QVariant() : QVariant(gender));
}

RelationChoice::RelationChoice(const QString& initial, const QString& name, QWidget* parent)
    : QWidget(parent) {
    auto* column = columnLayout(this, 6);
    const QString label = u"Parentela *"_s;
    auto* title = choiceLabel(label, this);
    column->addWidget(title);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(name);
    m_combo->setAccessibleName(label);
    m_combo->addItems({u"Madre"_s, u"Padre"_s, u"Altro"_s});
    // An initial text that is not in the list leaves the first item, "Madre", selected.
    m_combo->setCurrentText(initial);
    m_combo->setMinimumHeight(44);
    m_combo->setFont(AppTheme::bodyLarge()); // as the text fields around it
    title->setBuddy(m_combo);
    column->addWidget(m_combo);
}

QString RelationChoice::value() const {
    return m_combo->currentText();
}

void RelationChoice::setValue(const QString& relation) {
    const int index = m_combo->findText(relation);
    // Unknown relation text is ignored, and the previous choice stays.
    if (index >= 0) m_combo->setCurrentIndex(index);
}

namespace registration {

QWidget* sectionCard(const QString& title, const QString& subtitle, QWidget* content, QWidget* parent) {
    auto* inner = new QWidget;
    auto* column = columnLayout(inner, 14);
    // An empty title or subtitle adds no label, so a card can hold only its content, as
    // ChildStep's second card does.
    if (!title.isEmpty()) {
        auto* heading = themedLabel(title, AppTheme::font(TextStyle::title), AppTheme::textDark, inner);
        column->addWidget(heading);
    }
    if (!subtitle.isEmpty()) {
        auto* sub = wrappedLabel(subtitle, AppTheme::font(TextStyle::footnote), AppTheme::textGrey, inner);
        column->addWidget(sub);
    }
    column->addWidget(content);
    // White fields on a white card would not show where to type: they take the page colour, as in
    // sheets and dialogs.
    Style::fieldsOnWhite(inner);
    // A card, not a ListTile: a form section, heading over fields.
    auto* card = new PremiumCard(inner, parent);
    card->setPadding(20);
    return card;
}

QWidget* scrollingPage(QWidget* content, const QString& name, QWidget* parent) {
    // The content is placed in a column capped at maxPageWidth; the name lets tests find the
    // page's scroll area.
    QScrollArea* scroll = scrollingColumn(content, maxPageWidth, parent);
    scroll->setObjectName(name);
    Style::scrollBackground(scroll, AppTheme::color(AppTheme::background));
    return scroll;
}

} // namespace registration
