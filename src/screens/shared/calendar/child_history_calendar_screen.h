#pragma once

// One child's diary month by month: a grid that marks the days with a presence and the days with any
// entry, the month's four counters, and the report of the day the user taps. The page only reads; it
// follows the child's diary list and keeps its month and day while that list reloads.

#include "models/daily_event.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class MonthGrid;
class QLabel;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class Router;
namespace state {
class ProviderContainer;
}

class ChildHistoryCalendarScreen : public QWidget {
    Q_OBJECT

public:
    ChildHistoryCalendarScreen(QString childId, state::ProviderContainer& container, Router& router,
                               QWidget* parent = nullptr);

    QString childId() const { return m_childId; }
    // The first day of the month on show.
    QDate displayedMonth() const { return m_month; }
    std::optional<QDate> selectedDay() const { return m_selectedDay; }

    // Moves by `delta` months (to the first day), clearing the selected day.
    void changeMonth(int delta);
    void selectDay(QDate day);

    MonthGrid* monthGrid() const { return m_grid; }
    QToolButton* previousMonthButton() const { return m_previous; }
    QToolButton* nextMonthButton() const { return m_next; }
    QLabel* monthLabel() const { return m_monthLabel; }

private:
    void scheduleRender();
    void render();
    void showState(QWidget* view);
    void dropStateView();
    QWidget* buildContent();
    void refreshMonth();
    void refreshSummary();

    QString m_childId;
    state::ProviderContainer& m_container;
    QPointer<Router> m_router;
    QDate m_month;
    std::optional<QDate> m_selectedDay;
    QList<DailyEvent> m_events;
    bool m_renderPending = false;

    QStackedLayout* m_body = nullptr;
    QWidget* m_stateView = nullptr; // progress, loading or error, replaced on each change
    QWidget* m_content = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QLabel* m_monthLabel = nullptr;
    MonthGrid* m_grid = nullptr;
    QVBoxLayout* m_countersSlot = nullptr;
    QWidget* m_counters = nullptr;
    QVBoxLayout* m_summarySlot = nullptr;
    QWidget* m_summary = nullptr;
};
