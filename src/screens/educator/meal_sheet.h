#pragma once

// The meal sheet of the child page: four choices ("Niente" … "Tutto") for each phase of the meal; a phase
// once chosen can be changed but not cleared. "SALVA" closes it with the chosen phases.

#include "services/rules/diary_entry_formats.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class ChipGroup;

class MealSheet : public QWidget {
    Q_OBJECT

public:
    explicit MealSheet(QWidget* parent = nullptr);

    // Opens the sheet over the window of `page`: the phases chosen on "SALVA" (maybe none), nullopt when
    // it was closed otherwise.
    static QCoro::Task<std::optional<diary_entry::MealPhases>> open(QWidget* page);

    diary_entry::MealPhases phases() const;
    ChipGroup* choicesOf(const QString& phase) const;

private:
    QList<ChipGroup*> m_groups; // in the order of mealPhaseNames()
};
