#pragma once

// "Piano Menu Settimanale": the period a menu plan holds ("Valido Dal", "Valido Al") and the dishes of
// each weekday, Monday to Friday, saved with "SALVA PIANO MENU". A new plan starts on the coming Monday
// (today when it is one) and ends 25 days later; a plan being edited keeps its id and its days are
// replaced as a whole. A day with no dish and no bread is left out; a plan needs at least one day, and an
// end that is not before its start. A refused write is reported and the sheet stays open with its input.

#include "models/menu_plan.h"
#include "services/data/changed_columns_write.h"
#include "widgets/app_ui.h"
#include "widgets/form_fields.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class FormSave;
class ProgressButton;
class QCheckBox;
class TextField;

class MenuPlanBottomSheet : public QWidget {
    Q_OBJECT

public:
    // True once saved.
    using Result = bool;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true, .heightFactor = 0.9}; }
    static inline const std::array<QString, 5> weekdayNames{
        QStringLiteral("Lunedì"), QStringLiteral("Martedì"), QStringLiteral("Mercoledì"),
        QStringLiteral("Giovedì"), QStringLiteral("Venerdì")};

    MenuPlanBottomSheet(const ScreenContext& context, std::optional<MenuPlan> editing,
                        QWidget* parent = nullptr);
    ~MenuPlanBottomSheet() override;

    QDate start() const { return m_start; }
    QDate end() const { return m_end; }
    TextField* startField() const { return m_startField; }
    TextField* endField() const { return m_endField; }
    // A weekday's dish field by key ("breakfast", "firstCourse", "secondCourse", "sideDish",
    // "fruitOrDessert"); index 0 is Monday.
    TextField* dishField(int weekday, const QString& key) const;
    QCheckBox* breadBox(int weekday) const { return m_bread.at(weekday); }
    ProgressButton* saveButton() const { return m_save; }

    QCoro::Task<> pickDate(bool start);
    // "SALVA PIANO MENU".
    QCoro::Task<> save();

private:
    QWidget* dayCard(int weekday);
    void showDates();

    ScreenContext m_context;
    std::optional<MenuPlan> m_editing;
    // The plan as the sheet opened with it, kept while it is open (moved on by a conflict).
    OpenedColumns m_opened;
    QString m_newId;
    QDate m_start;
    QDate m_end;
    TextField* m_startField = nullptr;
    TextField* m_endField = nullptr;
    std::array<std::unique_ptr<FormFields<DailyMenuPlan>>, 5> m_days;
    std::array<QCheckBox*, 5> m_bread{};
    ProgressButton* m_save = nullptr;
    FormSave* m_saving = nullptr;
};
