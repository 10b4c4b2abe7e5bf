#pragma once

// What a child's diary says about one month: the four counters, the marks of each day, and the layout
// of the month grid. Plain functions so the counting rules are checked without a window.

#include "models/daily_event.h"

#include <QDate>
#include <QDateTime>
#include <QList>

namespace calendarView {

// Equal year, month and day, each as the date-time holds it.
bool isSameDay(const QDateTime& a, const QDateTime& b);

struct MonthCounters {
    int presenceDays = 0; // distinct days with at least one presence
    int absences = 0;     // absence events, not days
    int meals = 0;
    int media = 0; // events with a non-empty image address
    bool operator==(const MonthCounters&) const = default;
};

// Counts the events dated in `month`'s year and month.
MonthCounters monthCounters(const QList<DailyEvent>& events, QDate month);

struct DayMarks {
    bool presence = false; // green dot
    bool anyEvent = false; // orange dot (a presence counts too)
    bool operator==(const DayMarks&) const = default;
};

DayMarks dayMarks(const QList<DailyEvent>& events, QDate day);

// Empty cells before day 1 in a grid whose weeks start on Monday (0 for a Monday, 6 for a Sunday).
int leadingEmptyCells(QDate month);
// The first day of the month `delta` months away from `month`'s.
QDate shiftMonth(QDate month, int delta);

} // namespace calendarView
