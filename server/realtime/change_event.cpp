/*
 * Turns one committed RowChange into the postgres_changes JSON that subscribers receive, doing as
 * little work per subscriber as it can. The constructor fixes the event's type name and its UTC
 * commit timestamp. dataJson serializes the shared data object on its first call and keeps the
 * bytes. frame wraps those bytes with a channel's join ref, topic and binding ids, and keeps each
 * finished frame under that shape. The event holds references to the RowChange and the TableDef,
 * so both must outlive it.
 */
#include "realtime/change_event.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace server {

namespace {

// Returns a copy of the cached array, which lists each column's name with its realtime type name
// in the table's column order. The cache is keyed by table name alone.
QJsonArray columnsOf(const TableDef& table) {
    // Built once per table: the schema never changes while the server runs.
    static QHash<QString, QJsonArray> cache;
    auto it = cache.find(table.name);
    if (it != cache.end()) return *it;
    QJsonArray columns;
    for (const auto& column : table.columns)
        columns.append(
            QJsonObject{{u"name"_s, column.name}, {u"type"_s, ChangeEvent::realtimeTypeName(column.kind)}});
    cache.insert(table.name, columns);
    return columns;
}

// Only primary-key columns are copied. A key column that is absent from the row reads as
// undefined, and inserting undefined removes the key, so it is left out rather than set to null.
QJsonObject keyOf(const QJsonObject& row, const TableDef& table) {
    QJsonObject key;
    for (const auto& column : table.primaryKey)
        key.insert(column, row.value(column));
    return key;
}

} // namespace

ChangeEvent::ChangeEvent(const RowChange& change, const TableDef& table, const QDateTime& committedAt)
    : m_change(change)
    , m_tableDef(table)
    , m_commitTimestamp(committedAt.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz'Z'"_s)) {
    switch (change.type) {
    case RowChange::Type::Insert:
        m_typeName = u"INSERT"_s;
        break;
    case RowChange::Type::Update:
        m_typeName = u"UPDATE"_s;
        break;
    case RowChange::Type::Delete:
        m_typeName = u"DELETE"_s;
        break;
    }
}

QString ChangeEvent::realtimeTypeName(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Text:
        return u"text"_s;
    case ColumnKind::Bool:
        return u"bool"_s;
    case ColumnKind::Int:
        return u"int4"_s;
    case ColumnKind::Numeric:
        return u"numeric"_s;
    case ColumnKind::Date:
        return u"date"_s;
    case ColumnKind::Timestamp:
        return u"timestamp"_s;
    case ColumnKind::Timestamptz:
        return u"timestamptz"_s;
    case ColumnKind::Time:
        return u"time"_s;
    case ColumnKind::Json:
        return u"jsonb"_s;
    case ColumnKind::TextArray:
        return u"_text"_s;
    case ColumnKind::JsonArray:
        return u"_jsonb"_s;
    }
    // Reached only when kind holds a value outside the listed enumerators; such a column is
    // reported as text.
    return u"text"_s;
}

const QByteArray& ChangeEvent::dataJson() {
    // An empty array means the data has not been built yet. The compact text of an object is never
    // empty, so the data is serialized at most once.
    if (!m_dataJson.isEmpty()) return m_dataJson;
    QJsonObject data{{u"schema"_s, u"public"_s},
                     {u"table"_s, m_change.table},
                     {u"commit_timestamp"_s, m_commitTimestamp},
                     {u"type"_s, m_typeName},
                     {u"columns"_s, columnsOf(m_tableDef)},
                     {u"errors"_s, QJsonValue::Null}};
    // INSERT carries the new row, UPDATE the new row and the old key, DELETE the old key only.
    if (m_change.type != RowChange::Type::Delete) data.insert(u"record"_s, m_change.record);
    // When oldRecord is empty, the key is taken from the new record instead.
    if (m_change.type != RowChange::Type::Insert)
        data.insert(u"old_record"_s,
                    keyOf(m_change.oldRecord.isEmpty() ? m_change.record : m_change.oldRecord, m_tableDef));
    m_dataJson = QJsonDocument(data).toJson(QJsonDocument::Compact);
    return m_dataJson;
}

const WebSocketText& ChangeEvent::frame(PhoenixVsn vsn, const QByteArray& joinRefJson,
                                        const QByteArray& topicJson, const QByteArray& ids) {
    // Form 1.0.0 leaves the join ref out of the frame, so it does not tell shapes apart there.
    QByteArray shape = vsn == PhoenixVsn::V2 ? joinRefJson : QByteArray();
    shape += '\n';
    shape += topicJson;
    shape += '\n';
    shape += ids;
    // Example: join ref "3", topic "realtime:room" and ids 12,40 form the JSON-quoted join ref and
    // topic plus 12,40, each on its own line. Compact JSON text and an id list cannot contain a
    // raw newline, so two different shapes never produce the same key.
    auto it = m_frames.constFind(shape);
    if (it != m_frames.constEnd()) return *it;
    // ids is spliced between brackets, so it must already be comma-separated numbers. dataJson is
    // built here only for the first frame.
    const QByteArray payload = "{\"ids\":[" + ids + "],\"data\":" + dataJson() + '}';
    // The ref is always null because these are pushes, not replies.
    const QByteArray frame = phoenix::encodeRaw(joinRefJson, QByteArrayLiteral("null"), topicJson,
                                                QByteArrayLiteral("\"postgres_changes\""), payload, vsn);
    // The returned reference lives inside m_frames, and a later insertion into a Qt 6 QHash may
    // move it.
    return *m_frames.insert(shape, WebSocketText(frame));
}

} // namespace server
