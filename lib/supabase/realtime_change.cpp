/*
 * Reads a postgres_changes payload into a RealtimeChange and names change types. fromPayload reads
 * the fields under the payload's "data" object and rejects an unknown type. Missing fields become
 * empty values. The numeric ids come from the payload's top level. typeName gives the same
 * upper-case names fromPayload matches.
 */
#include "supabase/realtime_change.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace supabase {

std::optional<RealtimeChange> RealtimeChange::fromPayload(const QJsonObject& payload) {
    const QJsonObject data = payload.value(u"data"_s).toObject();
    RealtimeChange change;
    const QString type = data.value(u"type"_s).toString();
    // The match is case-sensitive: "insert" is rejected.
    if (type == u"INSERT"_s)
        change.type = Type::Insert;
    else if (type == u"UPDATE"_s)
        change.type = Type::Update;
    else if (type == u"DELETE"_s)
        change.type = Type::Delete;
    else
        return std::nullopt;
    change.schema = data.value(u"schema"_s).toString();
    change.table = data.value(u"table"_s).toString();
    change.commitTimestamp = data.value(u"commit_timestamp"_s).toString();
    change.record = data.value(u"record"_s).toObject();
    change.oldRecord = data.value(u"old_record"_s).toObject();
    for (const QJsonValue& id : payload.value(u"ids"_s).toArray())
        if (id.isDouble()) change.subscriptionIds.append(id.toInteger());
    return change;
}

QString RealtimeChange::typeName(Type type) {
    switch (type) {
    case Type::Insert:
        return u"INSERT"_s;
    case Type::Update:
        return u"UPDATE"_s;
    case Type::Delete:
        return u"DELETE"_s;
    }
    return {};
}

} // namespace supabase
