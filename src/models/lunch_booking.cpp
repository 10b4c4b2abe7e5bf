/*
 * Reads and writes lunch booking rows. The day is read as a full date-time but written back as
 * date text only, so its time of day is lost on upsert.
 */
#include "models/lunch_booking.h"

#include "models/iso_date_time.h"
#include "models/json_reader.h"

using namespace Qt::StringLiterals;

LunchBooking LunchBooking::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, u"lunch_bookings"_s);
    LunchBooking booking;
    booking.id = r.requiredText(u"id"_s);
    booking.childId = r.requiredText(u"child_id"_s);
    booking.date = r.requiredDateTime(u"date"_s);
    booking.bookedAt = r.requiredDateTime(u"booked_at"_s);
    // Absent or null notes become nullopt, and on upsert they are written back as null.
    booking.notes = r.optionalText(u"notes"_s);
    return booking;
}

QJsonObject LunchBooking::toUpsertJson(const QString& schoolId) const {
    return QJsonObject{
        {u"id"_s, id},
        {u"school_id"_s, schoolId},
        {u"child_id"_s, childId},
        {u"date"_s, models::toDateText(date)},
        {u"booked_at"_s, models::toIsoLocalText(bookedAt)},
        {u"notes"_s, notes ? QJsonValue(*notes) : QJsonValue(QJsonValue::Null)},
    };
}
