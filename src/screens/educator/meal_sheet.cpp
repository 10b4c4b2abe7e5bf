/*
 * Lays out one bold label and one rating chip group for each name of diaryEntry::mealPhaseNames(),
 * and appends the groups to m_groups in that order. "SALVA" closes the sheet with phases() wrapped
 * in a QVariant. Both phases() and choicesOf() map a phase name to its group by position, so
 * m_groups must stay aligned with mealPhaseNames().
 */
#include "screens/educator/meal_sheet.h"

#include "screens/educator/meal_rating_chips.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "widgets/chip_group.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MealSheet::MealSheet(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"MealSheet"_s);
    SheetScaffold scaffold(this, u"Pappa 🍲"_s, u"Segna le fasi del pasto"_s, {.scrolls = true});
    QVBoxLayout* column = scaffold.column();
    // Labels and groups go in the scrolling body, while the save button goes in the footer outside
    // it and stays visible.
    QWidget* content = scaffold.body();
    const QColor chosen = AppTheme::color(Palette::orange500);
    for (const QString& phase : diaryEntry::mealPhaseNames()) {
        column->addSpacing(10);
        auto* name = themedLabel(phase, AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark,
                                 content);
        name->setObjectName(u"mealPhaseLabel"_s);
        column->addWidget(name);
        ChipGroup* group = mealRatingChips(phase, u"mealPhaseChoices"_s, chosen, content);
        column->addWidget(group);
        m_groups.append(group);
    }
    column->addStretch(1);

    auto* save = new QPushButton(u"SALVA"_s, this);
    save->setObjectName(u"mealSaveButton"_s);
    save->setAccessibleName(save->text());
    Style::button(save, ButtonVariant::primary, {.colour = chosen});
    // As the default button, "SALVA" is the one that Enter presses on the sheet.
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this,
            [this] { ModalOverlay::closeWith(this, QVariant::fromValue(phases())); });
    scaffold.footer()->addWidget(save);
}

diaryEntry::MealPhases MealSheet::phases() const {
    diaryEntry::MealPhases chosen;
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        const QVariant value = m_groups.at(i)->selectedValue();
        // A group with no selection gives an invalid QVariant, so that phase is left out rather
        // than stored as 0; two phases chosen give a map of two entries.
        if (value.isValid()) chosen.insert(diaryEntry::mealPhaseNames().at(i), value.toInt());
    }
    return chosen;
}

ChipGroup* MealSheet::choicesOf(const QString& phase) const {
    const qsizetype index = diaryEntry::mealPhaseNames().indexOf(phase);
    // An unknown phase name gives null instead of indexing out of range.
    return index < 0 ? nullptr : m_groups.at(index);
}
