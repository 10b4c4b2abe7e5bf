/*
 * Lets an educator rate each listed child's meal one phase at a time and returns every rating on
 * save. The phase chips drive m_phase. Each child card, built when the searchable list makes its
 * row, registers its rating chips in m_choices, so a phase change can redisplay every card's
 * stored value. Ratings live only in m_ratings: rate() writes them, and SALVA returns them whole
 * through ModalOverlay. While m_showing is set, a selection change comes from redisplay, not from
 * a user choice.
 */
#include "screens/educator/class_meal_sheet.h"

#include "models/child_profile.h"
#include "screens/educator/meal_rating_chips.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"
#include "widgets/chip_group.h"
#include "widgets/list_tile.h"
#include "widgets/premium_card.h"
#include "widgets/searchable_list.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ClassMealSheet::ClassMealSheet(const QList<ChildProfile>& children, QWidget* parent)
    : QWidget(parent)
    , m_phase(diaryEntry::mealPhaseNames().constFirst()) {
    setObjectName(u"ClassMealSheet"_s);
    SheetScaffold scaffold(this, u"Pappa 🍲"_s,
                           u"Seleziona la fase del pasto e segna quanto ha mangiato ogni bambino."_s,
                           {.scrolls = true});
    QVBoxLayout* column = scaffold.column();
    QWidget* content = scaffold.body();
    const QColor orange = AppTheme::color(Palette::orange500);
    Style::textColour(scaffold.titleLabel(), orange);

    m_phases = new ChipGroup(ChipGroup::Mode::Choice, content);
    m_phases->setObjectName(u"mealPhaseChips"_s);
    m_phases->setAccessibleName(u"Fase del pasto"_s);
    for (const QString& phase : diaryEntry::mealPhaseNames())
        m_phases->addChip(phase, phase, {}, orange);
    // Selecting m_phase here keeps the chips and the sheet's state in agreement before any click.
    m_phases->setSelectedValue(m_phase);
    connect(m_phases, &ChipGroup::selectionChanged, this,
            [this] { showPhase(m_phases->selectedValue().toString()); });
    column->addWidget(m_phases);
    column->addSpacing(8);

    auto* list = new SearchableList<ChildProfile>(
        {.id = [](const ChildProfile& child) { return child.id; },
         .makeRow = [this](const ChildProfile& child) { return childCard(child); },
         .look = {.spacing = column->spacing()}},
        content);
    list->setItems(children);
    column->addWidget(list);
    column->addStretch(1);

    auto* save = new QPushButton(u"SALVA"_s, this);
    save->setObjectName(u"classMealSaveButton"_s);
    save->setIcon(UniversalIcon::toIcon(MaterialIcons::check, QColor(Qt::white), 20));
    save->setMinimumHeight(50);
    Style::button(save, ButtonVariant::primary, {.colour = orange});
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this,
            [this] { ModalOverlay::closeWith(this, QVariant::fromValue(m_ratings)); });
    scaffold.footer()->addWidget(save);
}

QWidget* ClassMealSheet::childCard(const ChildProfile& child) {
    const QColor orange = AppTheme::color(Palette::orange500);
    const QString name = child.childInfo.fullName();
    auto* tile = new ListTile(name);
    tile->setObjectName(u"mealChildCard"_s);
    tile->titleLabel()->setObjectName(u"mealChildNameLabel"_s);
    ChipGroup* group = mealRatingChips(name, u"mealChildChoices"_s, orange, nullptr);
    const QString childId = child.id;
    // A card made after a phase was changed shows that phase's value.
    showRating(childId, group);
    connect(group, &ChipGroup::selectionChanged, this, [this, group, childId] {
        // An invalid value means the selection was cleared. That case and any change made while
        // m_showing is set are skipped, so only a user's pick reaches rate().
        if (!m_showing && group->selectedValue().isValid()) rate(childId, group->selectedValue().toInt());
    });
    tile->setBelowSubtitles(group);
    // Keyed by child id; a second card for the same id replaces the earlier group, and only the
    // newer group is refreshed on phase changes.
    m_choices.insert(childId, group);
    return tile;
}

void ClassMealSheet::showRating(const QString& childId, ChipGroup* choices) {
    const diaryEntry::MealPhases rated = m_ratings.phases.value(childId);
    m_showing = true;
    // A child with no value for the current phase gets an invalid QVariant, which clears its
    // chips. For example, a child rated only for "Colazione" shows no choice after switching to
    // another phase.
    choices->setSelectedValue(rated.contains(m_phase) ? QVariant(rated.value(m_phase)) : QVariant());
    m_showing = false;
}

void ClassMealSheet::showPhase(const QString& phase) {
    // Reselecting the current phase does nothing, so no card is redrawn needlessly.
    if (phase.isEmpty() || phase == m_phase) return;
    m_phase = phase;
    for (auto it = m_choices.cbegin(); it != m_choices.cend(); ++it)
        showRating(it.key(), it.value());
}

void ClassMealSheet::rate(const QString& childId, int value) {
    // A child enters the order only on its first rating: rating A, then B, then A again leaves the
    // order as [A, B].
    if (!m_ratings.order.contains(childId)) m_ratings.order.append(childId);
    // operator[] creates the child's phase map when it is missing, and insert overwrites an
    // earlier value for the same phase.
    m_ratings.phases[childId].insert(m_phase, value);
}
