#pragma once

// One child's diary month by month: a grid that marks the days with a presence and the days with any
// entry, the month's four counters, and the report of the day the user taps. The page only reads; it
// follows the child's diary list (waiting while nobody is signed in) and keeps its month and day while
// that list reloads. A month older than that list holds is read for itself, again on each reload.

#include "models/daily_event.h"
#include "widgets/screen_context.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class AsyncBody;
class MonthGrid;
class QLabel;
class QToolButton;
class QVBoxLayout;
class StepSwitchRow;

class ChildHistoryCalendarScreen : public QWidget {
    Q_OBJECT

public:
    ChildHistoryCalendarScreen(QString childId, const ScreenContext& context, QWidget* parent = nullptr);

    QString childId() const { return m_childId; }
    // The first day of the month on show.
    QDate displayedMonth() const { return m_month; }
    std::optional<QDate> selectedDay() const { return m_selectedDay; }

    // Moves by `delta` months (to the first day), clearing the selected day.
    void changeMonth(int delta);
    void selectDay(QDate day);

    // The month's widgets while the diary is shown, else null.
    MonthGrid* monthGrid() const { return isShown() ? m_grid : nullptr; }
    QToolButton* previousMonthButton() const;
    QToolButton* nextMonthButton() const;
    QLabel* monthLabel() const;

private:
    bool isShown() const;
    QWidget* eventsView(const QList<DailyEvent>& events, QWidget* shown);
    QWidget* buildContent();
    void refreshMonth();
    void refreshSummary();
    // The rows of the month on show: the child's list, or the month's own read when it is older.
    bool monthInList() const;
    const QList<DailyEvent>& monthEvents() const;
    void readOlderMonth();

    ScreenContext m_context;
    QString m_childId;
    QDate m_month;
    std::optional<QDate> m_selectedDay;
    QList<DailyEvent> m_events;
    QList<DailyEvent> m_olderMonthEvents;

    AsyncBody* m_body = nullptr;
    QPointer<QWidget> m_content; // the month, once the diary is shown; its parts below live inside it
    StepSwitchRow* m_months = nullptr;
    MonthGrid* m_grid = nullptr;
    QVBoxLayout* m_countersSlot = nullptr;
    QWidget* m_counters = nullptr;
    QVBoxLayout* m_summarySlot = nullptr;
    QWidget* m_summary = nullptr;
};
