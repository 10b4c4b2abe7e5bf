#pragma once

// The meal sheet of the child page: four choices ("Niente" … "Tutto") for each phase of the meal; a phase
// once chosen can be changed but not cleared. "SALVA" closes it with the chosen phases.

#include "services/rules/diary_entry_formats.h"
#include "widgets/app_ui.h"

#include <QWidget>

class ChipGroup;

class MealSheet : public QWidget {
    Q_OBJECT

public:
    // The phases chosen on "SALVA" (maybe none).
    using Result = diaryEntry::MealPhases;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true, .heightFactor = 0.8}; }

    explicit MealSheet(QWidget* parent = nullptr);

    diaryEntry::MealPhases phases() const;
    ChipGroup* choicesOf(const QString& phase) const;

private:
    QList<ChipGroup*> m_groups; // in the order of mealPhaseNames()
};
