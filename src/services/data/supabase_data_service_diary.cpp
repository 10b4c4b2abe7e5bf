// Diary events and their photos and videos.

#include "services/data/guarded_write.h"
#include "services/data/insert_once.h"
#include "services/data/row_reading.h"
#include "services/data/supabase_data_service.h"
#include "services/rules/object_names.h"
#include "supabase/storage_client.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"

#include <QHash>
#include <QJsonArray>
#include <algorithm>

using namespace Qt::StringLiterals;

// Braced lists are built before a co_await, never inside one (GCC 12 miscompiles them there).
// Each operation copies what it needs before its first await, so the service object may go away while
// the call runs.

namespace {

// The files of one event are named by their upload's millisecond: two uploads within the same one
// would share a name (the second photo replacing the first, the second video refused), so each name of
// an event takes a later millisecond than the one before it.
QString diaryMediaStem(const QString& schoolId, const QString& eventId) {
    static QHash<QString, qint64> lastMoments;
    const QString stem = u"activities/"_s + schoolId + u'/' + eventId;
    qint64& last = lastMoments[stem];
    last = std::max(Clock::now().toMSecsSinceEpoch(), last + 1);
    return stem + u'_' + objectNames::timedUnguessable(last);
}

} // namespace

QCoro::Task<QList<DailyEvent>> SupabaseDataService::getDailyEvents(QString schoolId, QString childId,
                                                                   DateWindow window) const {
    supabase::SupabaseClient& client = *m_client;
    auto query = client.from(u"daily_events"_s).select().eq(u"school_id"_s, schoolId);
    query.eq(u"child_id"_s, childId);
    services::filterDays(query, u"date"_s, window);
    query.order(u"date"_s, false);
    const QJsonValue rows = co_await query.execute();
    co_return services::readRows(rows, &DailyEvent::fromJson);
}

QCoro::Task<QList<DailyEvent>> SupabaseDataService::getDailyEvents(QString schoolId,
                                                                   DateWindow window) const {
    supabase::SupabaseClient& client = *m_client;
    auto query = client.from(u"daily_events"_s).select().eq(u"school_id"_s, schoolId);
    services::filterDays(query, u"date"_s, window);
    query.order(u"date"_s, false);
    const QJsonValue rows = co_await query.execute();
    co_return services::readRows(rows, &DailyEvent::fromJson);
}

QCoro::Task<QList<DailyEvent>> SupabaseDataService::getSchoolMovements(QString schoolId,
                                                                       DateWindow window) const {
    supabase::SupabaseClient& client = *m_client;
    auto query = client.from(u"daily_events"_s).select().eq(u"school_id"_s, schoolId);
    QStringList kinds;
    for (const EventType kind :
         {EventType::presence, EventType::absence, EventType::earlyExit, EventType::lateEntry})
        kinds.append(storedName(kind));
    query.in(u"type"_s, kinds);
    services::filterDays(query, u"date"_s, window);
    query.order(u"date"_s, false);
    const QJsonValue rows = co_await query.execute();
    co_return services::readRows(rows, &DailyEvent::fromJson);
}

QCoro::Task<> SupabaseDataService::insertDailyEvent(QString schoolId, DailyEvent event) const {
    supabase::SupabaseClient& client = *m_client;
    // Its author may not change an entry's words, only delete the entry: one a lost send stored with other
    // words is taken back and sent anew.
    supabase::QueryBuilder removal = client.from(u"daily_events"_s).remove().eq(u"id"_s, event.id);
    removal.eq(u"author_id"_s, event.authorId);
    auto inserting = insertReplacing(client.from(u"daily_events"_s), event.toInsertJson(schoolId), removal);
    co_await std::move(inserting);
}

QCoro::Task<> SupabaseDataService::insertDailyEvents(QString schoolId, QList<DailyEvent> events) const {
    if (events.isEmpty()) co_return;
    supabase::SupabaseClient& client = *m_client;
    co_await insertOnce(client.from(u"daily_events"_s), services::insertRows(events, schoolId));
}

QCoro::Task<> SupabaseDataService::deleteDailyEvent(QString eventId) const {
    supabase::SupabaseClient& client = *m_client;
    co_await guardedWrite(client.from(u"daily_events"_s).remove().eq(u"id"_s, eventId), NoRow::Fine);
}

QCoro::Task<> SupabaseDataService::closeDailyEvent(QString schoolId, QString startId,
                                                   DailyEvent event) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject arguments{{u"p_start_id"_s, startId}, {u"p_event"_s, event.toInsertJson(schoolId)}};
    co_await client.rpc(u"close_daily_event"_s, arguments);
}

QCoro::Task<> SupabaseDataService::insertDailyEventAfter(QString schoolId, std::optional<QString> afterId,
                                                         DailyEvent event) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject arguments{{u"p_after"_s, afterId ? QJsonValue(*afterId) : QJsonValue()},
                                {u"p_event"_s, event.toInsertJson(schoolId)}};
    co_await client.rpc(u"add_daily_event_after"_s, arguments);
}

QCoro::Task<> SupabaseDataService::appendMediaToDailyEvent(QString eventId, QList<MediaAsset> assets) const {
    supabase::SupabaseClient& client = *m_client;
    QJsonArray added;
    for (const auto& asset : assets)
        added.append(asset.toJson());
    // Appended by the server to the list as it is then: two educators adding at once keep both sets.
    const QJsonObject arguments{{u"p_event_id"_s, eventId}, {u"p_media"_s, added}};
    const QJsonValue rows = co_await client.rpc(u"append_daily_event_media"_s, arguments);
    if (rows.toArray().isEmpty()) throw StaleWriteError();
}

QString SupabaseDataService::dailyEventMediaPath(const QString& schoolId, const QString& eventId,
                                                 const QString& filePath, const QString& type) {
    const QString extension = type == MediaAsset::video ? uploadExtension(filePath) : u"jpg"_s;
    return diaryMediaStem(schoolId, eventId) + u'.' + extension;
}

QCoro::Task<QString> SupabaseDataService::uploadDailyEventImage(QString filePath, QString eventId,
                                                                QString schoolId) const {
    const QString path = dailyEventMediaPath(schoolId, eventId, filePath, MediaAsset::photo);
    co_return co_await uploadDailyEventMedia(filePath, MediaAsset::photo, path);
}

QCoro::Task<QString> SupabaseDataService::uploadDailyEventVideo(QString filePath, QString eventId,
                                                                QString schoolId) const {
    const QString path = dailyEventMediaPath(schoolId, eventId, filePath, MediaAsset::video);
    co_return co_await uploadDailyEventMedia(filePath, MediaAsset::video, path);
}

QCoro::Task<QString> SupabaseDataService::uploadDailyEventMedia(QString filePath, QString type,
                                                                QString path) const {
    if (type != MediaAsset::video) co_return co_await uploadCompressedImage(diaryMediaBucket, path, filePath);
    // The storage client's other defaults: type guessed from the extension. Replacing is safe: every name
    // is new (its moment and a random part), so what is there is only this file, sent there before.
    co_return co_await uploadDocument(diaryMediaBucket, path, filePath, true);
}
