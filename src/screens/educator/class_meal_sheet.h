#pragma once

// The class-wide meal: for each ticked child, what it ate of each phase of the meal. One phase is shown
// at a time ("Colazione" first); a child's choice for it replaces an earlier one and cannot be cleared,
// the other phases keep theirs. "SALVA" closes the sheet with the ratings.

#include "services/rules/diary_entry_formats.h"
#include "widgets/app_ui.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QWidget>

class ChipGroup;
struct ChildProfile;

// The children in the order they first received a value, each with its rated phases.
struct ClassMealRatings {
    QStringList order;
    QHash<QString, diaryEntry::MealPhases> phases;
};
Q_DECLARE_METATYPE(ClassMealRatings)

class ClassMealSheet : public QWidget {
    Q_OBJECT

public:
    using Result = ClassMealRatings;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true, .heightFactor = 0.9}; }

    explicit ClassMealSheet(const QList<ChildProfile>& children, QWidget* parent = nullptr);

    ClassMealRatings ratings() const { return m_ratings; }
    QString phase() const { return m_phase; }
    ChipGroup* phases() const { return m_phases; }
    // The four choices of a child, showing its value for the current phase.
    ChipGroup* choicesOf(const QString& childId) const { return m_choices.value(childId); }

private:
    QWidget* childCard(const ChildProfile& child);
    // The child's value for the phase shown.
    void showRating(const QString& childId, ChipGroup* choices);
    void showPhase(const QString& phase);
    void rate(const QString& childId, int value);

    QString m_phase;
    ClassMealRatings m_ratings;
    ChipGroup* m_phases = nullptr;
    QHash<QString, ChipGroup*> m_choices;
    bool m_showing = false;
};
