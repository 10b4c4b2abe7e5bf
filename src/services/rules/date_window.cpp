/*
 * Builds the standard date windows and turns a window into Supabase query filters, either applied
 * to a query builder or as the text of an or-filter term.
 */
#include "services/rules/date_window.h"

#include "supabase/query_builder.h"

using namespace Qt::StringLiterals;

DateWindow DateWindow::month(const QDate& anyDay) {
    const QDate first(anyDay.year(), anyDay.month(), 1);
    // Day 1 of the next month minus one day gives the last day, so February ends on the 28th or
    // the 29th as the year has it.
    return {first, first.addMonths(1).addDays(-1)};
}

DateWindow DateWindow::schoolYear(const QDate& anyDay) {
    // September to December start a school year in the same year; January to August belong to the
    // year begun the previous September.
    const int startYear = anyDay.month() >= 9 ? anyDay.year() : anyDay.year() - 1;
    return {QDate(startYear, 9, 1), QDate(startYear + 1, 8, 31)};
}

DateWindow DateWindow::childList(const QDate& today) {
    return {month(today).first.addMonths(-1), today.addYears(1)};
}

namespace services {

void filterDays(supabase::QueryBuilder& query, const QString& column, const DateWindow& window) {
    // A bare date compares as midnight on timestamp columns, so one form serves both kinds.
    query.gte(column, window.first.toString(Qt::ISODate));
    // The upper bound is the day after last with lt, so every moment of the last day is kept. An
    // open window adds no upper bound.
    if (!window.isOpen()) query.lt(column, window.last.addDays(1).toString(Qt::ISODate));
}

QString daysTerm(const QString& column, const DateWindow& window) {
    const QString from = column + u".gte."_s + window.first.toString(Qt::ISODate);
    if (window.isOpen()) return from;
    return u"and(%1,%2.lt.%3)"_s.arg(from, column, window.last.addDays(1).toString(Qt::ISODate));
}

} // namespace services
