#include "access/lunch_deadline.h"

#include "access/school_clock.h"
#include "rest/api_error.h"

#include <QDate>
#include <QTime>

using namespace Qt::StringLiterals;

namespace server {

namespace {

// "HH:MM[:SS]" as the app reads it: a part that is not a number keeps its default (09 and 30).
QTime deadlineOf(const QJsonValue& stored) {
    int hour = 9;
    int minute = 30;
    const QStringList parts = stored.toString().split(u':');
    if (parts.size() >= 2) {
        bool ok = false;
        if (const int h = parts.at(0).toInt(&ok); ok) hour = h;
        if (const int m = parts.at(1).toInt(&ok); ok) minute = m;
    }
    // A deadline past the day's end is never reached.
    if (hour > 23) return QTime(23, 59, 59, 999);
    return QTime(hour, qBound(0, minute, 59));
}

} // namespace

void refuseAfterLunchDeadline(AccessPolicy& access, RowStore& store, const QString& table,
                              const QJsonObject& row) {
    if (table != u"lunch_bookings"_s || !access.isFamily()) return;
    const QDate day = QDate::fromString(row.value(u"date"_s).toString().left(10), Qt::ISODate);
    if (!day.isValid()) return; // the row validator refuses it
    const QJsonObject school = schoolRow(store, row.value(u"school_id"_s).toString());
    // The school's day and hour, not the host's.
    const QDateTime now = schoolNowOf(school);
    if (day > now.date()) return;
    const QTime deadline = deadlineOf(school.value(u"canteen_booking_deadline"_s));
    if (day == now.date() && now.time() < deadline) return;
    throw ApiError(
        ApiErrorKind::Raised,
        u"lunch booking deadline passed: the lunch of %1 can no longer be booked or cancelled"_s.arg(
            day.toString(Qt::ISODate)),
        u"deadline %1 of the day"_s.arg(deadline.toString(u"HH:mm"_s)), u"lunch_deadline_passed"_s);
}

} // namespace server
