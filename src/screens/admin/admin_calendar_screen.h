#pragma once

// The administrator's school calendar ("/admin/calendar", "Calendario e Orari"): the exceptions to the
// usual hours, grouped into runs of days as everyone sees them, each card with its edit and delete
// buttons and "Aggiungi Eccezione" for a new one; and the usual week ("Orario Standard"). A run is edited
// and deleted as a whole: every row it stands for.

#include "services/rules/group_consecutive_events.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class CalendarExceptionsView;
class CountTabBar;
class DefaultScheduleTab;
class FloatingActionButton;

class AdminCalendarScreen : public QWidget {
    Q_OBJECT

public:
    explicit AdminCalendarScreen(const ScreenContext& context, QWidget* parent = nullptr);

    CountTabBar* tabBar() const { return m_tabs; }
    CalendarExceptionsView* exceptionsView() const { return m_exceptions; }
    DefaultScheduleTab* scheduleTab() const { return m_schedule; }
    FloatingActionButton* addButton() const { return m_add; }

    // The sheet for a new exception (none) or for the entry of `run`.
    QCoro::Task<> openSheet(std::optional<calendarView::CalendarRun> run);
    // Asks first; removes every row of the run.
    QCoro::Task<> deleteRun(calendarView::CalendarRun run);

private:
    void paintTabIcons();

    ScreenContext m_context;
    CountTabBar* m_tabs = nullptr;
    CalendarExceptionsView* m_exceptions = nullptr;
    DefaultScheduleTab* m_schedule = nullptr;
    FloatingActionButton* m_add = nullptr;
};
