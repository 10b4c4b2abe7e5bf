// School calendar exceptions and feedback.

#include "services/data/guarded_write.h"
#include "services/data/insert_once.h"
#include "services/data/insert_once_kept.h"
#include "services/data/row_reading.h"
#include "services/data/supabase_data_service.h"
#include "supabase/supabase_client.h"

using namespace Qt::StringLiterals;

// Braced lists are built before a co_await, never inside one (GCC 12 miscompiles them there).
// Each operation copies what it needs before its first await, so the service object may go away while
// the call runs.

QCoro::Task<QList<SchoolCalendarEvent>>
SupabaseDataService::getSchoolCalendarEvents(QString schoolId, DateWindow window) const {
    supabase::SupabaseClient& client = *m_client;
    supabase::QueryBuilder query = client.from(u"school_calendar"_s).select().eq(u"school_id"_s, schoolId);
    // A run of days belongs to the window when any of its days does: it starts before the window ends
    // and ends (its last day, or its only one) on the window's first day or later.
    if (!window.isOpen()) query.lt(u"date"_s, window.last.addDays(1).toString(Qt::ISODate));
    const QString first = window.first.toString(Qt::ISODate);
    query.orFilter(u"date.gte.%1,end_date.gte.%1"_s.arg(first));
    const QJsonValue rows = co_await query.execute();
    co_return services::readRows(rows, &SchoolCalendarEvent::fromJson);
}

QCoro::Task<> SupabaseDataService::insertCalendarEvent(SchoolCalendarEvent event) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject row = event.toJson();
    co_await insertOnce(client.from(u"school_calendar"_s), row);
}

QCoro::Task<> SupabaseDataService::updateCalendarEvent(SchoolCalendarEvent event,
                                                       OpenedColumns opened) const {
    supabase::SupabaseClient& client = *m_client;
    co_await writeChangedColumns(client.from(u"school_calendar"_s), u"id"_s, event.id, opened,
                                 event.toJson());
}

QCoro::Task<> SupabaseDataService::deleteCalendarEvent(QString eventId) const {
    supabase::SupabaseClient& client = *m_client;
    co_await guardedWrite(client.from(u"school_calendar"_s).remove().eq(u"id"_s, eventId), NoRow::Fine);
}

QCoro::Task<QList<SchoolFeedback>> SupabaseDataService::getSchoolFeedbacks(QString schoolId,
                                                                           DateWindow window) const {
    supabase::SupabaseClient& client = *m_client;
    supabase::QueryBuilder query = client.from(u"school_feedbacks"_s).select().eq(u"school_id"_s, schoolId);
    services::filterDays(query, u"created_at"_s, window);
    query.order(u"created_at"_s, false);
    const QJsonValue rows = co_await query.execute();
    co_return services::readRows(rows, &SchoolFeedback::fromJson);
}

QCoro::Task<> SupabaseDataService::submitSchoolFeedback(SchoolFeedback feedback) const {
    supabase::SupabaseClient& client = *m_client;
    co_await insertOnceKept(client.from(u"school_feedbacks"_s), feedback.toJson(), feedback.id,
                            u"Il feedback era già arrivato con i dati di prima, che restano: premi di nuovo "
                            u"per inviarne un altro con questi."_s);
}
