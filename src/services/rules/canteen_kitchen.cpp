/*
 * Builds the kitchen's view of one day. bookingsOn filters bookings by local date, and mealsOfDay
 * groups them under classes through id lookups. menuExpiry warns when every plan ends within two
 * days. numbersClosed tells whether today's counts are final.
 */
#include "services/rules/canteen_kitchen.h"

#include <QHash>
#include <algorithm>

namespace canteen {

QList<LunchBooking> bookingsOn(const QList<LunchBooking>& bookings, QDate day) {
    QList<LunchBooking> onDay;
    for (const LunchBooking& booking : bookings)
        if (booking.date.toLocalTime().date() == day) onDay.append(booking);
    return onDay;
}

MealsOfDay mealsOfDay(const QList<LunchBooking>& bookings, const QList<ChildProfile>& children,
                      const QList<SchoolClass>& classes, QDate day) {
    MealsOfDay meals;
    // There is one bucket per class index, so classes come out in list order whatever the booking
    // order.
    QList<QList<BookedChild>> perClass(classes.size());
    // A school's day books hundreds of children: looked up by id (the first of an id counts, as listed).
    QHash<QString, const ChildProfile*> childById;
    childById.reserve(children.size());
    for (const ChildProfile& child : children)
        if (!childById.contains(child.id)) childById.insert(child.id, &child);
    QHash<QString, qsizetype> classById;
    // Walking backwards lets earlier entries overwrite later ones, so a duplicated class id maps
    // to its first index.
    for (qsizetype i = classes.size() - 1; i >= 0; --i)
        classById.insert(classes.at(i).id, i);
    for (const LunchBooking& booking : bookingsOn(bookings, day)) {
        ++meals.total;
        // value() gives null for an unknown child id; such a booking stays in the total but counts
        // in neither a class nor withoutClass.
        const ChildProfile* child = childById.value(booking.childId);
        if (!child) continue;
        const qsizetype schoolClass =
            child->assignedClassId ? classById.value(*child->assignedClassId, -1) : -1;
        if (schoolClass < 0) {
            ++meals.withoutClass;
            continue;
        }
        perClass[schoolClass].append({booking, *child});
    }
    for (qsizetype i = 0; i < classes.size(); ++i)
        if (!perClass.at(i).isEmpty()) meals.classes.append({classes.at(i), perClass.at(i)});
    return meals;
}

std::optional<MenuExpiry> menuExpiry(const QList<MenuPlan>& plans, QDate today) {
    if (plans.isEmpty()) return std::nullopt;
    // The first plan seeds the maximum, which is safe because the list was checked non-empty. The
    // result is the latest validUntil of all plans.
    QDate last = plans.constFirst().validUntil;
    for (const MenuPlan& plan : plans)
        last = std::max(last, plan.validUntil);
    // Calendar days: a clock-change night in between counts as one day like any other.
    const qint64 days = today.daysTo(last);
    // Example: today the 10th and last day the 12th gives 2 days left. A last day on the 13th, or
    // on the 9th (already passed), gives none.
    if (days < 0 || days > 2) return std::nullopt;
    return MenuExpiry{last, int(days)};
}

bool numbersClosed(const BookingDeadline& deadline, QDate day, const QDateTime& now) {
    // The day is compared with now's date as held, and the deadline with now's time of day; any
    // other day is never closed.
    return day == now.date() && deadline.hasPassed(now.time());
}

} // namespace canteen
