#pragma once

// A span of whole local days, both ends included: the bound of every read that would otherwise take a
// school's whole history. The windows in use are listed in supabase_data_service.h.

#include <QDate>

namespace supabase {
class QueryBuilder;
}

struct DateWindow {
    QDate first;
    QDate last;

    static DateWindow day(const QDate& day) { return {day, day}; }
    // The calendar month the day falls in.
    static DateWindow month(const QDate& anyDay);
    // What the school-wide lists hold: today and the year ahead. Today's register needs today; what lies
    // ahead (scheduled absences, bookings) stays visible; any earlier day is read for itself.
    static DateWindow schoolLists(const QDate& today) { return {today, today.addYears(1)}; }
    // What one child's list holds: from the first day of the previous month to a year ahead. The child's
    // page browses the recent days, the history calendar opens on this month and the last; an older
    // month or day is read for itself.
    static DateWindow childList(const QDate& today);

    bool contains(const DateWindow& other) const { return first <= other.first && other.last <= last; }
    bool contains(const QDate& day) const { return first <= day && day <= last; }

    bool operator==(const DateWindow&) const = default;
};

namespace services {
// Narrows the query to rows whose date or timestamp column falls on a day of the window.
void filterDays(supabase::QueryBuilder& query, const QString& column, const DateWindow& window);
} // namespace services
