/*
 * Summarises a child's diary for a month view. monthCounters tallies the events whose date-time
 * falls in the month's year and month, and dayMarks reports which dots one day gets.
 * leadingEmptyCells and shiftMonth lay out and page a month grid that starts on Monday. Every
 * function is stateless and reads only its arguments.
 */
#include "services/rules/child_month_summary.h"

#include <QSet>

namespace calendarView {

namespace {

bool inMonth(const QDateTime& moment, QDate month) {
    const QDate date = moment.date();
    return date.year() == month.year() && date.month() == month.month();
}

} // namespace

bool isSameDay(const QDateTime& a, const QDateTime& b) {
    return a.date() == b.date();
}

MonthCounters monthCounters(const QList<DailyEvent>& events, QDate month) {
    MonthCounters counters;
    // Presence is counted by day of month, so three presence entries on the 4th count as one day.
    QSet<int> presenceDays;
    for (const DailyEvent& event : events) {
        if (!inMonth(event.date, month)) continue;
        switch (event.type) {
        case EventType::presence:
            presenceDays.insert(event.date.date().day());
            break;
        case EventType::absence:
            ++counters.absences;
            break;
        case EventType::meal:
            ++counters.meals;
            break;
        default:
            break;
        }
        // Media is counted for an event of any type in the month, including types the switch
        // ignores.
        if (event.imageUrl && !event.imageUrl->isEmpty()) ++counters.media;
    }
    counters.presenceDays = int(presenceDays.size());
    return counters;
}

DayMarks dayMarks(const QList<DailyEvent>& events, QDate day) {
    DayMarks marks;
    for (const DailyEvent& event : events) {
        if (event.date.date() != day) continue;
        marks.anyEvent = true;
        if (event.type == EventType::presence) marks.presence = true;
    }
    return marks;
}

int leadingEmptyCells(QDate month) {
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday), so a month that begins on a Wednesday gives 3
    // - 1 = 2 empty cells.
    return QDate(month.year(), month.month(), 1).dayOfWeek() - 1;
}

QDate shiftMonth(QDate month, int delta) {
    // Moving to day 1 first keeps the result on a first day. From the 31st, addMonths would
    // otherwise clamp to the shorter month's last day.
    return QDate(month.year(), month.month(), 1).addMonths(delta);
}

} // namespace calendarView
