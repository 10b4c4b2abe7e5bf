#pragma once

// What the canteen booking sheet shows for one child and one day: the menu of the day, the child's
// booking, and what its one button may do given the booking deadline.

#include "models/booking_deadline.h"
#include "models/lunch_booking.h"
#include "models/menu_plan.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace canteen {

// The menu of `day`: the first plan (in the list's order, latest start first) whose validity holds the day,
// both ends included, and in it the weekday's entry ("1" Monday to "5" Friday). None at weekends, without
// a plan or without an entry for the weekday.
std::optional<DailyMenuPlan> menuOfDay(const QList<MenuPlan>& plans, QDate day);

// The child's booking of `day` (its date taken as a local calendar day), the first one listed.
std::optional<LunchBooking> bookingOfDay(const QList<LunchBooking>& bookings, const QString& childId,
                                         QDate day);

enum class ButtonState {
    book,         // "PRENOTA PASTO"
    cancel,       // "ANNULLA PRENOTAZIONE"
    bookedLocked, // "PRENOTATO (NON ANNULLABILE)", disabled
    closed,       // "CHIUSO (DOPO LE HH:MM)", disabled
};

ButtonState buttonState(bool booked, bool locked);
QString buttonText(ButtonState state, const BookingDeadline& deadline);

// The parent's booking of `day`, confirmed at `now`: its id the moment in milliseconds since the epoch, the
// notes trimmed (none when nothing is left).
LunchBooking newBooking(const QString& childId, QDate day, const QDateTime& now, const QString& notes);

} // namespace canteen
