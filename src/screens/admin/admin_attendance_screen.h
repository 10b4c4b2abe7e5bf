#pragma once

// The administrator's attendance register ("/admin/attendance", "Registro Presenze"): who is in the
// building now (the live card, always about today) and every movement of a chosen day, children and
// staff in two tabs, optionally only those of the people in the building now. The children's movements
// are read for the day shown alone (the attendance kinds, not the rest of the diary); today's staff
// records come from the school's list, another day's are read for itself. Rows are made as they scroll
// into view (the staff's once their tab is shown) and kept while the day's lists are read again, every
// 15 seconds; the refresh button and F5 read the people too.

#include "models/attendance_record.h"
#include "models/child_profile.h"
#include "models/daily_event.h"
#include "models/educator_profile.h"
#include "state/provider_container.h"
#include "widgets/screen_context.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QWidget>

class AsyncBody;
class AttendanceSummaryCard;
class Chip;
class CountTabBar;
class DaySwitchRow;
class QLabel;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

class AdminAttendanceScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int refreshIntervalMs = 15000;

    explicit AdminAttendanceScreen(const ScreenContext& context, QWidget* parent = nullptr);

    QDate selectedDay() const { return m_day; }
    bool showsOnlyPresent() const { return m_onlyPresent; }
    // Moves the day by `days` calendar days, without limit.
    void stepDay(int days);
    void setShowOnlyPresent(bool only);
    // What the timer does: the day's movements and clock records read again.
    void tick();
    // The button and F5: the people read again too.
    void refresh();

    QSet<QString> presentChildren() const { return m_presentChildren; }
    QSet<QString> presentEducators() const { return m_presentEducators; }

    QTimer* refreshTimer() const { return m_timer; }
    AttendanceSummaryCard* summaryCard() const { return m_summary; }
    CountTabBar* tabBar() const { return m_tabs; }
    AsyncBody* childrenBody() const { return m_childrenBody; }
    // Null until the staff's tab is first shown (again after a change of day).
    AsyncBody* staffBody() const { return m_staffBody; }
    QToolButton* previousDayButton() const;
    QToolButton* nextDayButton() const;
    QToolButton* refreshButton() const { return m_refresh; }
    QLabel* dateLabel() const;
    Chip* filterChip() const { return m_filter; }

private:
    void setChildren(const QList<ChildProfile>& children);
    void setEducators(const QList<EducatorProfile>& educators);
    void recount();
    void showDay();
    void showStaff();
    void rebuildTabs();
    void followToday();
    void invalidateDay();
    QWidget* buildMovements(const QList<DailyEvent>& events, QWidget* shown);
    QWidget* buildClockRecords(const QList<AttendanceRecord>& records, QWidget* shown);

    ScreenContext m_context;
    QDate m_day;
    QDate m_today; // the day the counts follow
    bool m_onlyPresent = false;
    state::Subscription m_todayMovements;
    QList<ChildProfile> m_children;
    QList<EducatorProfile> m_educators;
    QList<DailyEvent> m_todayEvents;
    QList<AttendanceRecord> m_todayRecords;
    QSet<QString> m_presentChildren;
    QSet<QString> m_presentEducators;

    QTimer* m_timer = nullptr;
    AttendanceSummaryCard* m_summary = nullptr;
    CountTabBar* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    QVBoxLayout* m_childrenSlot = nullptr;
    QVBoxLayout* m_staffSlot = nullptr;
    AsyncBody* m_childrenBody = nullptr;
    AsyncBody* m_staffBody = nullptr;
    DaySwitchRow* m_daySwitch = nullptr;
    QToolButton* m_refresh = nullptr;
    Chip* m_filter = nullptr;
};
