#pragma once

// The read-only school calendar of educators and parents: the standard weekly hours and the
// exceptions that override them, in two tabs. Every change of the profile or of the exceptions list
// builds both tabs again (the hours tab reads the school row again).

#include <QPointer>
#include <QWidget>

class CalendarExceptionsView;
class CountTabBar;
class QStackedWidget;
class Router;
class WeeklyHoursView;
namespace state {
class ProviderContainer;
}

class SharedCalendarScreen : public QWidget {
    Q_OBJECT

public:
    SharedCalendarScreen(state::ProviderContainer& container, Router& router, QWidget* parent = nullptr);

    CountTabBar* tabBar() const { return m_tabs; }
    WeeklyHoursView* hoursView() const { return m_hours; }
    CalendarExceptionsView* exceptionsView() const { return m_exceptions; }

private:
    void paintTabIcons();
    void scheduleRebuild();
    void rebuild();

    state::ProviderContainer& m_container;
    QPointer<Router> m_router;
    CountTabBar* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    WeeklyHoursView* m_hours = nullptr;
    CalendarExceptionsView* m_exceptions = nullptr;
    bool m_rebuildPending = false;
};
