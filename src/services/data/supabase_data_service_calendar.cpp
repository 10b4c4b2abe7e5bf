// School calendar exceptions and feedback.

#include "services/data/row_reading.h"
#include "services/data/supabase_data_service.h"
#include "supabase/supabase_client.h"

using namespace Qt::StringLiterals;

// Braced lists are built before a co_await, never inside one (GCC 12 miscompiles them there).
// Each operation copies what it needs before its first await, so the service object may go away while
// the call runs.

QCoro::Task<QList<SchoolCalendarEvent>> SupabaseDataService::getSchoolCalendarEvents(QString schoolId) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonValue rows =
        co_await client.from(u"school_calendar"_s).select().eq(u"school_id"_s, schoolId).execute();
    co_return services::readRows(rows, &SchoolCalendarEvent::fromJson);
}

QCoro::Task<> SupabaseDataService::insertCalendarEvent(SchoolCalendarEvent event) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject row = event.toJson();
    co_await client.from(u"school_calendar"_s).insert(row).execute();
}

QCoro::Task<> SupabaseDataService::updateCalendarEvent(SchoolCalendarEvent event) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject row = event.toJson();
    co_await client.from(u"school_calendar"_s).update(row).eq(u"id"_s, event.id).execute();
}

QCoro::Task<> SupabaseDataService::deleteCalendarEvent(QString eventId) const {
    supabase::SupabaseClient& client = *m_client;
    co_await client.from(u"school_calendar"_s).remove().eq(u"id"_s, eventId).execute();
}

QCoro::Task<QList<SchoolFeedback>> SupabaseDataService::getSchoolFeedbacks(QString schoolId) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonValue rows = co_await client.from(u"school_feedbacks"_s)
                                .select()
                                .eq(u"school_id"_s, schoolId)
                                .order(u"created_at"_s, false)
                                .execute();
    co_return services::readRows(rows, &SchoolFeedback::fromJson);
}

QCoro::Task<> SupabaseDataService::submitSchoolFeedback(SchoolFeedback feedback) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject row = feedback.toJson();
    co_await client.from(u"school_feedbacks"_s).insert(row).execute();
}
