#pragma once

// Conversions between the three forms a value takes: the JSON a client sends, the canonical
// JSON the API returns (dates as canonical text, integers as integers), and the value SQLite
// stores (bools as 0/1, JSON kinds as compact text, temporal kinds as sortable canonical text).

#include "schema/table_schema.h"

#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <optional>

namespace server {

class ValueCodec {
public:
    // Checks a sent value against the column's kind and returns its canonical JSON form.
    // null stays null. Throws ApiError 22P02 (wrong kind) or 22007 (bad date/time text).
    static QJsonValue normalize(const ColumnDef& column, const QJsonValue& sent);

    // Canonical JSON → the value bound into SQL.
    static QVariant toStorage(const ColumnDef& column, const QJsonValue& canonical);
    // Stored value → canonical JSON.
    static QJsonValue fromStorage(const ColumnDef& column, const QVariant& stored);

    // Literal text of a filter (`eq.<text>`) → the value bound into SQL for this column.
    static QVariant filterValue(const ColumnDef& column, const QString& text);

    // Canonical temporal texts; nullopt when the text is not valid.
    static std::optional<QString> canonicalDate(const QString& text);
    static std::optional<QString> canonicalTimestamp(const QString& text, bool withTimeZone);
    static std::optional<QString> canonicalTime(const QString& text);

    // The current instant as canonical timestamptz text (UTC, microseconds when non-zero).
    static QString nowTimestamptz();
};

} // namespace server
