#pragma once

// The school's calendar: the day and the year a rule of the server goes by (a lunch's booking deadline,
// an invoice's year and date) are those of the school's time zone, `school_tenants.time_zone`, or
// Europe/Rome when it holds none or one the server does not know, whatever the host's zone. The moment
// is the server's wall clock (core/wall_clock.h).

#include "rest/row_store.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>

namespace server {

// The school's `school_tenants` row, empty when there is none.
QJsonObject schoolRow(RowStore& store, const QString& schoolId);

// The zone a school row names.
QTimeZone schoolTimeZoneOf(const QJsonObject& schoolRow);

// The wall clock's moment in the school's zone (the default zone for a school with no row).
QDateTime schoolNow(RowStore& store, const QString& schoolId);
QDateTime schoolNowOf(const QJsonObject& schoolRow);

} // namespace server
