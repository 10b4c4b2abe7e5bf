#pragma once

// The "Orario Standard" tab of the administrator's calendar: the school's usual week in the weekly-hours
// editor, read once from the school's row (the default week when the row has none) and saved whole under
// "weekly_schedule" with "SALVA ORARIO PREDEFINITO". Saving stays off until the stored week is read; a
// failed read shows its error with a retry in place of the week. Edits made while a save runs stay on
// screen for the next save.

#include "services/data/changed_columns_write.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QWidget>
#include <exception>

class FormSave;
class ProgressButton;
class QVBoxLayout;
class SchoolErrorWidget;
class WeeklyHoursEditor;

class DefaultScheduleTab : public QWidget {
    Q_OBJECT

public:
    explicit DefaultScheduleTab(const ScreenContext& context, QWidget* parent = nullptr);

    WeeklyHoursEditor* editor() const { return m_editor; }
    ProgressButton* saveButton() const { return m_save; }
    bool isLoaded() const { return m_loaded; }
    // The error shown in place of the week after a failed read; null otherwise.
    SchoolErrorWidget* readError() const { return m_error; }

    QCoro::Task<> save();

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> load();
    void showReadError(std::exception_ptr failure);

    ScreenContext m_context;
    WeeklyHoursEditor* m_editor = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_days = nullptr;
    SchoolErrorWidget* m_error = nullptr;
    ProgressButton* m_save = nullptr;
    FormSave* m_saving = nullptr;
    bool m_loaded = false;
    // The week as the tab opened with it: a save over another administrator's change of it meanwhile says so.
    OpenedColumns m_opened;
};
