/*
 * Builds the bathroom sheet from two single-choice chip groups, quantity and type, each with two
 * options and the first one preselected. "Salva" closes the overlay with a BathroomChoice holding
 * the two selected values.
 */
#include "screens/educator/bathroom_sheet.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "widgets/chip_group.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct Option {
    QString label;
    QString emoji;
};

// Each call adds spacing, a bold heading and the group to the column, and returns the group so the
// sheet can read it.
ChipGroup* choiceGroup(const QString& heading, const Option& first, const Option& second, QVBoxLayout* column,
                       QWidget* parent) {
    column->addSpacing(10);
    column->addWidget(
        themedLabel(heading, AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark, parent));
    auto* group = new ChipGroup(ChipGroup::Mode::Choice, parent);
    group->setAccessibleName(heading);
    const QColor chosen = AppTheme::color(Palette::lightBlue700);
    for (const Option& option : {first, second})
        group->addChip(option.label, option.label, IconData::emoji(option.emoji), chosen);
    // Preselecting the first option means neither value is empty when Salva is pressed without a
    // tap.
    group->setSelectedValue(first.label);
    column->addWidget(group);
    return group;
}

} // namespace

BathroomSheet::BathroomSheet(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"BathroomSheet"_s);
    SheetScaffold scaffold(this, u"Bagno 💩"_s);
    QVBoxLayout* column = scaffold.column();
    m_quantity =
        choiceGroup(u"Quantità"_s, {u"Normale"_s, u"🟢"_s}, {u"Abbondante"_s, u"🔴"_s}, column, this);
    m_quantity->setObjectName(u"bathroomQuantityChoices"_s);
    m_type =
        choiceGroup(u"Tipologia"_s, {u"Regolare"_s, u"✅"_s}, {u"Non regolare"_s, u"⚠️"_s}, column, this);
    m_type->setObjectName(u"bathroomTypeChoices"_s);
    column->addSpacing(16);
    auto* save = new QPushButton(u"Salva"_s, this);
    save->setObjectName(u"bathroomSaveButton"_s);
    save->setAccessibleName(save->text());
    Style::button(save, ButtonVariant::primary, {.colour = AppTheme::color(Palette::lightBlue700)});
    save->setDefault(true);
    // The choice is wrapped in a QVariant for the overlay's close result.
    connect(save, &QPushButton::clicked, this,
            [this] { ModalOverlay::closeWith(this, QVariant::fromValue(choice())); });
    column->addWidget(save);
}

BathroomChoice BathroomSheet::choice() const {
    // The two strings come in quantity-then-type order, each the label of its selected chip.
    return {m_quantity->selectedValue().toString(), m_type->selectedValue().toString()};
}
