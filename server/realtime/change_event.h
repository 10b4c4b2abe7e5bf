#pragma once

// A committed row change as subscribers receive it. The `data` object of the
// postgres_changes payload is the same for every subscriber, so it is serialized once,
// on first use; a whole websocket frame is made once for each channel shape (form, join ref,
// topic, binding ids) and written as it is to every subscriber of that shape.

#include "core/row_change.h"
#include "realtime/phoenix_message.h"
#include "realtime/websocket_text.h"
#include "schema/table_schema.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>

namespace server {

class ChangeEvent {
public:
    ChangeEvent(const RowChange& change, const TableDef& table, const QDateTime& committedAt);

    const QString& table() const { return m_change.table; }
    const QString& typeName() const { return m_typeName; } // INSERT, UPDATE, DELETE
    RowChange::Type type() const { return m_change.type; }
    // The row filters and visibility are judged on: the new row, or the deleted one.
    const QJsonObject& subjectRow() const {
        return m_change.type == RowChange::Type::Delete ? m_change.oldRecord : m_change.record;
    }

    // The serialized `data` object (schema, table, commit_timestamp, type, columns, record, old_record,
    // errors).
    const QByteArray& dataJson();
    // The postgres_changes message of this change for a channel whose matching bindings are `ids`
    // (comma-separated JSON numbers).
    const WebSocketText& frame(PhoenixVsn vsn, const QByteArray& joinRefJson, const QByteArray& topicJson,
                               const QByteArray& ids);

    // The PostgreSQL type names of the table's columns, as realtime reports them.
    static QString realtimeTypeName(ColumnKind kind);

private:
    const RowChange& m_change;
    const TableDef& m_tableDef;
    QString m_typeName;
    QString m_commitTimestamp;
    QByteArray m_dataJson;
    QHash<QByteArray, WebSocketText> m_frames; // by channel shape
};

} // namespace server
