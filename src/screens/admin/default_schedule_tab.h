#pragma once

// The "Orario Standard" tab of the administrator's calendar: the school's usual week in the weekly-hours
// editor, read once from the school's row (the default week while it loads, or when the row has none or
// cannot be read) and saved whole under "weekly_schedule" with "SALVA ORARIO PREDEFINITO". Edits made
// while a save runs stay on screen for the next save.

#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QWidget>

class FormSave;
class ProgressButton;
class WeeklyHoursEditor;

class DefaultScheduleTab : public QWidget {
    Q_OBJECT

public:
    explicit DefaultScheduleTab(const ScreenContext& context, QWidget* parent = nullptr);

    WeeklyHoursEditor* editor() const { return m_editor; }
    ProgressButton* saveButton() const { return m_save; }
    bool isLoaded() const { return m_loaded; }

    QCoro::Task<> save();

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> load();

    ScreenContext m_context;
    WeeklyHoursEditor* m_editor = nullptr;
    ProgressButton* m_save = nullptr;
    FormSave* m_saving = nullptr;
    bool m_loaded = false;
};
