#pragma once

// The canteen's booking deadline as the server holds a family to it: a parent or delegate books or
// cancels a lunch only for a day whose deadline has not passed (a later day, or today before the school's
// "canteen_booking_deadline", 09:30 when none is set). The school's staff are not bound by it. The check
// runs once the access rules allowed the write, so a refused caller still reads as refused. "Now" is the
// school's (access/school_clock.h).

#include "access/access_policy.h"
#include "rest/row_store.h"

#include <QJsonObject>
#include <QString>

namespace server {

// Throws ApiError (400, "P0001") when `access`'s caller is a family member and `row` of `table` is a
// lunch booking of a day closed to them.
void refuseAfterLunchDeadline(AccessPolicy& access, RowStore& store, const QString& table,
                              const QJsonObject& row);

} // namespace server
