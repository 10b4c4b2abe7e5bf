#pragma once

// The read-only school calendar of educators and parents: the standard weekly hours and the
// exceptions that override them, in two tabs. The hours are read again with every new exceptions list
// (the administrator edits both).

#include <QWidget>

class CalendarExceptionsView;
class CountTabBar;
class ScreenContext;
class WeeklyHoursView;

class SharedCalendarScreen : public QWidget {
    Q_OBJECT

public:
    explicit SharedCalendarScreen(const ScreenContext& context, QWidget* parent = nullptr);

    CountTabBar* tabBar() const { return m_tabs; }
    WeeklyHoursView* hoursView() const { return m_hours; }
    CalendarExceptionsView* exceptionsView() const { return m_exceptions; }

private:
    void paintTabIcons();

    CountTabBar* m_tabs = nullptr;
    WeeklyHoursView* m_hours = nullptr;
    CalendarExceptionsView* m_exceptions = nullptr;
};
