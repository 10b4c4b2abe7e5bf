#pragma once

// Write validation shared by every write path (REST insert/update/upsert, procedures, seeding):
// known columns, value kinds, defaults, required columns and check constraints.

#include "schema/table_schema.h"

#include <QJsonObject>

namespace server {

class RowValidator {
public:
    // A payload for a new row → the complete canonical row (defaults and server-set values filled).
    static QJsonObject prepareInsert(const TableDef& table, const QJsonObject& payload);

    // A PATCH payload → its canonical values (only the sent columns).
    static QJsonObject preparePatch(const TableDef& table, const QJsonObject& payload);

    // Required columns and check constraints of a complete row. Throws ApiError 23502 / 23514.
    static void checkRow(const TableDef& table, const QJsonObject& row);
};

} // namespace server
