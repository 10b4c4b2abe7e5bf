#pragma once

// Diary entries that pair with another one (a nap's end with its start, a wake-up, a child's entry and
// exit), written in one step against the diary as it is now: two classroom PCs recording the same moment
// store it once, and the second hears it was recorded already (409 P0001 "changed meanwhile: …"). Each
// entry is judged by the caller's access rules as a data API insert (and the closed start as a delete)
// would be, inside the request's transaction. A call sent again after its answer was lost finds its own
// entry stored (same id, same values, one the caller may write) and is answered as done.

#include "access/access_policy.h"
#include "core/api_types.h"
#include "rest/row_store.h"

#include <QHash>
#include <QJsonObject>
#include <QStringList>
#include <optional>

namespace server {

class DiaryProcedures {
public:
    DiaryProcedures(RowStore& store, AccessPolicy& access);

    // The names this class answers, with their sorted parameter names.
    static const QHash<QString, QStringList>& signatures();

    // close_daily_event(p_start_id, p_event): inserts `p_event` and deletes the start it closes, only
    // while that start is still there.
    // add_daily_event_after(p_event, p_after): inserts `p_event` only while the newest entry of its child
    // and type on its day is still `p_after` (null: there is none yet). The day is the date part of the
    // entry's `date`, a local time as its author's clock wrote it.
    // Both answer the inserted row as a one-row array; the caller's own entry stored already, as sent
    // again, is answered the same way with nothing changed.
    ApiResponse call(const QString& name, const QJsonObject& args);

private:
    ApiResponse closeEvent(const QString& startId, const QJsonObject& event);
    ApiResponse addAfter(const QJsonObject& event, const QString& afterId);
    // The entry checked and inserted as the data API would.
    QJsonObject insert(const QJsonObject& event);
    // The entry as stored already under its id with every value `event` has, when the caller may write
    // it: an earlier call of the same entry that landed though its answer never arrived.
    std::optional<QJsonObject> storedAsSent(const QJsonObject& event);

    RowStore& m_store;
    AccessPolicy& m_access;
};

} // namespace server
