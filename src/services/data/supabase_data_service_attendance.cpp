// Staff attendance (read only) and locker notes.

#include "services/data/guarded_write.h"
#include "services/data/insert_once.h"
#include "services/data/row_reading.h"
#include "services/data/supabase_data_service.h"
#include "supabase/supabase_client.h"

using namespace Qt::StringLiterals;

// Braced lists are built before a co_await, never inside one (GCC 12 miscompiles them there).
// Each operation copies what it needs before its first await, so the service object may go away while
// the call runs.

QCoro::Task<QList<AttendanceRecord>> SupabaseDataService::getAllEducatorAttendances(QString schoolId,
                                                                                    DateWindow window) const {
    supabase::SupabaseClient& client = *m_client;
    auto query = client.from(u"educator_attendance"_s).select().eq(u"school_id"_s, schoolId);
    services::filterDays(query, u"timestamp"_s, window);
    query.order(u"timestamp"_s, false);
    const QJsonValue rows = co_await query.execute();
    co_return services::readRows(rows, &AttendanceRecord::fromJson);
}

QCoro::Task<QList<AttendanceRecord>>
SupabaseDataService::getEducatorAttendance(QString schoolId, QString educatorId, DateWindow window) const {
    supabase::SupabaseClient& client = *m_client;
    auto query = client.from(u"educator_attendance"_s)
                     .select()
                     .eq(u"school_id"_s, schoolId)
                     .eq(u"educator_id"_s, educatorId);
    services::filterDays(query, u"timestamp"_s, window);
    query.order(u"timestamp"_s, false);
    const QJsonValue rows = co_await query.execute();
    co_return services::readRows(rows, &AttendanceRecord::fromJson);
}

QCoro::Task<std::optional<QDate>>
SupabaseDataService::getEducatorAttendanceDayBefore(QString schoolId, QString educatorId, QDate day) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonValue rows = co_await client.from(u"educator_attendance"_s)
                                .select()
                                .eq(u"school_id"_s, schoolId)
                                .eq(u"educator_id"_s, educatorId)
                                .lt(u"timestamp"_s, day.toString(Qt::ISODate))
                                .order(u"timestamp"_s, false)
                                .limit(1)
                                .execute();
    const QList<AttendanceRecord> newest = services::readRows(rows, &AttendanceRecord::fromJson);
    if (newest.isEmpty()) co_return std::nullopt;
    co_return newest.constFirst().timestamp.toLocalTime().date();
}

QCoro::Task<QList<LockerNote>> SupabaseDataService::getLockerNotes(QString schoolId, DateWindow window,
                                                                   std::optional<QString> childId) const {
    supabase::SupabaseClient& client = *m_client;
    supabase::QueryBuilder query = client.from(u"locker_notes"_s).select().eq(u"school_id"_s, schoolId);
    if (childId) query.eq(u"child_id"_s, *childId);
    // Not confirmed yet (a null flag reads as not resolved), of any age; confirmed ones on the window's days.
    query.orFilter(u"is_resolved.not.is.true,"_s + services::daysTerm(u"date_added"_s, window));
    query.order(u"date_added"_s, false);
    const QJsonValue rows = co_await query.execute();
    co_return services::readRows(rows, &LockerNote::fromJson);
}

QCoro::Task<> SupabaseDataService::insertLockerNote(QString schoolId, LockerNote note) const {
    supabase::SupabaseClient& client = *m_client;
    // Its author may not change a note's text, only delete the note while nobody answered it: one a lost send
    // stored with another text is taken back and sent anew.
    supabase::QueryBuilder removal = client.from(u"locker_notes"_s).remove().eq(u"id"_s, note.id);
    removal.eq(u"educator_id"_s, note.educatorId);
    removal.not_(u"is_resolved"_s, u"is"_s, true).not_(u"is_brought_by_parent"_s, u"is"_s, true);
    auto inserting = insertReplacing(client.from(u"locker_notes"_s), note.toInsertJson(schoolId), removal);
    co_await std::move(inserting);
}

QCoro::Task<> SupabaseDataService::insertLockerNotes(QString schoolId, QList<LockerNote> notes) const {
    if (notes.isEmpty()) co_return;
    supabase::SupabaseClient& client = *m_client;
    co_await insertOnce(client.from(u"locker_notes"_s), services::insertRows(notes, schoolId));
}

QCoro::Task<> SupabaseDataService::updateLockerNote(QString noteId, std::optional<bool> isBroughtByParent,
                                                    std::optional<bool> isResolved) const {
    supabase::SupabaseClient& client = *m_client;
    QJsonObject values;
    if (isBroughtByParent) values.insert(u"is_brought_by_parent"_s, *isBroughtByParent);
    if (isResolved) values.insert(u"is_resolved"_s, *isResolved);
    if (values.isEmpty()) co_return;
    co_await guardedWrite(client.from(u"locker_notes"_s).update(values).eq(u"id"_s, noteId));
}

QCoro::Task<> SupabaseDataService::deleteLockerNote(QString noteId) const {
    supabase::SupabaseClient& client = *m_client;
    // Only while open, as the page showed it: a note the family marked as brought meanwhile is kept.
    auto write = client.from(u"locker_notes"_s).remove().eq(u"id"_s, noteId);
    write.not_(u"is_resolved"_s, u"is"_s, true).not_(u"is_brought_by_parent"_s, u"is"_s, true);
    auto row = client.from(u"locker_notes"_s).select(u"id"_s).eq(u"id"_s, noteId);
    co_await guardedStateDelete(std::move(write), std::move(row));
}
