#include "services/rules/date_window.h"

#include "supabase/query_builder.h"

DateWindow DateWindow::month(const QDate& anyDay) {
    const QDate first(anyDay.year(), anyDay.month(), 1);
    return {first, first.addMonths(1).addDays(-1)};
}

DateWindow DateWindow::childList(const QDate& today) {
    return {month(today).first.addMonths(-1), today.addYears(1)};
}

namespace services {

void filterDays(supabase::QueryBuilder& query, const QString& column, const DateWindow& window) {
    // A bare date compares as midnight on timestamp columns, so one form serves both kinds.
    query.gte(column, window.first.toString(Qt::ISODate));
    query.lt(column, window.last.addDays(1).toString(Qt::ISODate));
}

} // namespace services
