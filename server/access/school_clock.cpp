/*
 * Resolves a school's local time. The zone comes from the school_tenants row's time_zone, falling
 * back to Europe/Rome when it is empty or unknown, and the current wall-clock time is converted
 * into it.
 */
#include "access/school_clock.h"

#include "core/wall_clock.h"
#include "schema/table_schema.h"

using namespace Qt::StringLiterals;

namespace server {

namespace {

const QByteArray defaultZone = "Europe/Rome";

} // namespace

QTimeZone schoolTimeZoneOf(const QJsonObject& schoolRow) {
    const QByteArray named = schoolRow.value(u"time_zone"_s).toString().trimmed().toUtf8();
    if (!named.isEmpty())
        if (QTimeZone zone(named); zone.isValid()) return zone;
    return QTimeZone(defaultZone);
}

QDateTime schoolNowOf(const QJsonObject& schoolRow) {
    return wallClockNow().toTimeZone(schoolTimeZoneOf(schoolRow));
}

QJsonObject schoolRow(RowStore& store, const QString& schoolId) {
    const TableDef* tenants = Schema::instance().table(u"school_tenants"_s);
    // An empty id or a missing table gives an empty row, which then falls back to the default
    // zone.
    if (!tenants || schoolId.isEmpty()) return {};
    const auto rows = store.select(*tenants, {u"\"id\" = ?"_s, {schoolId}});
    return rows.isEmpty() ? QJsonObject() : rows.first();
}

QDateTime schoolNow(RowStore& store, const QString& schoolId) {
    return schoolNowOf(schoolRow(store, schoolId));
}

} // namespace server
