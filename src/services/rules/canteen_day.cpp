/*
 * Works out what the canteen sheet shows for one child on one day. menuOfDay picks the plan and
 * its weekday entry, and bookingOfDay finds the child's booking. buttonState and buttonText turn
 * booked and locked into the one button. newBooking builds the record that a confirmed booking
 * writes.
 */
#include "services/rules/canteen_day.h"

using namespace Qt::StringLiterals;

namespace canteen {

std::optional<DailyMenuPlan> menuOfDay(const QList<MenuPlan>& plans, QDate day) {
    for (const MenuPlan& plan : plans) {
        // The first plan whose range holds the day decides. Later plans are never consulted, even
        // when this one has no entry for the weekday.
        if (day < plan.validFrom || day > plan.validUntil) continue;
        const int weekday = day.dayOfWeek();
        // dayOfWeek gives 6 and 7 for Saturday and Sunday.
        if (weekday > 5) return std::nullopt;
        // Entries are keyed by the weekday number as text, e.g. Wednesday looks up "3".
        const auto entry = plan.weeklySchedule.constFind(QString::number(weekday));
        if (entry == plan.weeklySchedule.constEnd()) return std::nullopt;
        return *entry;
    }
    return std::nullopt;
}

std::optional<LunchBooking> bookingOfDay(const QList<LunchBooking>& bookings, const QString& childId,
                                         QDate day) {
    for (const LunchBooking& booking : bookings)
        if (booking.childId == childId && booking.date.toLocalTime().date() == day) return booking;
    return std::nullopt;
}

ButtonState buttonState(bool booked, bool locked) {
    // A booked day that is locked stays shown but cannot be cancelled; an unbooked locked day is
    // closed.
    if (booked) return locked ? ButtonState::bookedLocked : ButtonState::cancel;
    return locked ? ButtonState::closed : ButtonState::book;
}

QString buttonText(ButtonState state, const BookingDeadline& deadline) {
    switch (state) {
    case ButtonState::book:
        return u"PRENOTA PASTO"_s;
    case ButtonState::cancel:
        return u"ANNULLA PRENOTAZIONE"_s;
    case ButtonState::bookedLocked:
        return u"PRENOTATO (NON ANNULLABILE)"_s;
    case ButtonState::closed:
        break;
    }
    // Only closed gets here: its case breaks out of the switch, so the deadline's displayText can
    // be appended.
    return u"CHIUSO (DOPO LE "_s + deadline.displayText() + u')';
}

LunchBooking newBooking(const QString& childId, QDate day, const QDateTime& now, const QString& notes) {
    LunchBooking booking;
    booking.id = QString::number(now.toMSecsSinceEpoch());
    booking.childId = childId;
    // The date is the day at local midnight, so bookingOfDay's local-date match finds it again.
    booking.date = QDateTime(day, QTime(0, 0));
    booking.bookedAt = now;
    const QString trimmed = notes.trimmed();
    if (!trimmed.isEmpty()) booking.notes = trimmed;
    return booking;
}

} // namespace canteen
