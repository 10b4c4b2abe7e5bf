#pragma once

// A span of whole local days, both ends included: the bound of every read that would otherwise take a
// school's whole history. A window may stay open at its end (what lies ahead, however far). The windows
// in use are listed in supabase_data_service.h.

#include <QDate>
#include <QString>

namespace supabase {
class QueryBuilder;
}

struct DateWindow {
    QDate first;
    QDate last; // none: open-ended

    static DateWindow day(const QDate& day) { return {day, day}; }
    // The calendar month the day falls in.
    static DateWindow month(const QDate& anyDay);
    // The school year the day falls in: 1 September to 31 August.
    static DateWindow schoolYear(const QDate& anyDay);
    // From the day on, with no end.
    static DateWindow from(const QDate& first) { return {first, QDate()}; }
    // What the school-wide lists hold: today and the year ahead. Today's register needs today; what lies
    // ahead (scheduled absences, bookings) stays visible; any earlier day is read for itself.
    static DateWindow schoolLists(const QDate& today) { return {today, today.addYears(1)}; }
    // What one child's list holds: from the first day of the previous month to a year ahead. The child's
    // page browses the recent days, the history calendar opens on this month and the last; an older
    // month or day is read for itself.
    static DateWindow childList(const QDate& today);
    // The lists that follow the school year (the board, the archive, fees, feedback, the calendar, menu
    // plans): from the first day of the current school year on.
    static DateWindow fromSchoolYear(const QDate& today) { return from(schoolYear(today).first); }
    // The lists of what is settled within weeks (locker notes, meetings, therapy sessions): from the same
    // day a month ago on.
    static DateWindow fromLastMonth(const QDate& today) { return from(today.addMonths(-1)); }
    // One educator's own clock records: this month and the last, so the log opens on whole months; an
    // older month is read for itself.
    static DateWindow fromLastMonthStart(const QDate& today) {
        return from(month(today).first.addMonths(-1));
    }
    // Dated canteen menus: from the first day of the current month on, so a view of this month or
    // week is whole.
    static DateWindow fromThisMonth(const QDate& today) { return from(month(today).first); }

    bool isOpen() const { return !last.isValid(); }
    bool contains(const DateWindow& other) const {
        return first <= other.first && (isOpen() || (!other.isOpen() && other.last <= last));
    }
    bool contains(const QDate& day) const { return first <= day && (isOpen() || day <= last); }

    bool operator==(const DateWindow&) const = default;
};

namespace services {
// Narrows the query to rows whose date or timestamp column falls on a day of the window.
void filterDays(supabase::QueryBuilder& query, const QString& column, const DateWindow& window);
// The same condition as one term of an or-filter: "c.gte.D" or "and(c.gte.D,c.lt.E)".
QString daysTerm(const QString& column, const DateWindow& window);
} // namespace services
