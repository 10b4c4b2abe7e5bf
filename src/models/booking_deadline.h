#pragma once

// The daily canteen booking deadline (tenant key "canteen_booking_deadline") and the rule it sets: after
// it, today's lunches can no longer be booked or cancelled. The booking sheet, the canteen page and the
// set-up wizard read it with this one parser, so a malformed stored value means the same everywhere.
//
//   const auto deadline = BookingDeadline::fromTenant(tenant);
//   if (deadline.locksDay(selectedDay, Clock::now())) …
//   tenant["canteen_booking_deadline"] = deadline.storedText();   // "09:30:00"

#include "models/school_tenant.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

struct BookingDeadline {
    // Not range-checked: a stored 25:00 is a deadline that is never reached.
    int hour = 9;
    int minute = 30;

    // Splits at ":"; none or fewer than two parts gives 09:30; a part that is not a whole number falls
    // back on its own (hour 9, minute 30); the seconds are ignored.
    static BookingDeadline parse(const std::optional<QString>& stored);
    // The school's deadline; no school (not known yet, or unreadable) gives 09:30.
    static BookingDeadline fromTenant(const std::optional<SchoolTenant>& tenant);
    static BookingDeadline fromTime(QTime time) { return {time.hour(), time.minute()}; }

    // "HH:MM", each part padded to at least two digits.
    QString displayText() const;
    // The stored form, "HH:MM:00".
    QString storedText() const;
    // For a time picker: the deadline, or 09:30 when it is not a time of day.
    QTime time() const;

    // Reached from the deadline minute on: at 09:30:00 a 09:30 deadline has passed.
    bool hasPassed(QTime now) const;
    // A day is closed to bookings when it is before today, or today once the deadline has passed; later
    // days never are.
    bool locksDay(QDate day, const QDateTime& now) const;

    bool operator==(const BookingDeadline&) const = default;
};
