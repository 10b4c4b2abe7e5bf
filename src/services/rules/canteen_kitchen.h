#pragma once

// What the administrator's canteen page makes of one day: the meals to prepare, split by class, and the two
// warnings above them (the menu plans about to run out, today's numbers closed by the booking deadline).

#include "models/booking_deadline.h"
#include "models/child_profile.h"
#include "models/lunch_booking.h"
#include "models/menu_plan.h"
#include "models/school_class.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <optional>

namespace canteen {

// One booked child under its class, with the booking (its note for the kitchen).
struct BookedChild {
    LunchBooking booking;
    ChildProfile child;
    bool operator==(const BookedChild&) const = default;
};

struct ClassMeals {
    SchoolClass schoolClass;
    QList<BookedChild> children; // in booking order
    bool operator==(const ClassMeals&) const = default;
};

struct MealsOfDay {
    // Every booking of the day, those of children no longer listed included.
    int total = 0;
    // The classes with at least one meal, in the class list's order.
    QList<ClassMeals> classes;
    // Bookings of listed children without a class, or with a class that is not listed.
    int withoutClass = 0;
    bool operator==(const MealsOfDay&) const = default;
};

// The bookings of `day` (their date taken as a local calendar day), in list order.
QList<LunchBooking> bookingsOn(const QList<LunchBooking>& bookings, QDate day);

// Counts the bookings of `day`. A booking whose child is not listed counts in the total only.
MealsOfDay mealsOfDay(const QList<LunchBooking>& bookings, const QList<ChildProfile>& children,
                      const QList<SchoolClass>& classes, QDate day);

// The menu plans are about to run out: the last day any plan covers, and how many calendar days from
// today until it (0 to 2). None without plans, when that day has passed, or when it is further away.
struct MenuExpiry {
    QDate lastDay;
    int daysLeft = 0;
    bool operator==(const MenuExpiry&) const = default;
};
std::optional<MenuExpiry> menuExpiry(const QList<MenuPlan>& plans, QDate today);

// Today's numbers are final: `day` is today and the deadline has passed (from its minute on).
bool numbersClosed(const BookingDeadline& deadline, QDate day, const QDateTime& now);

} // namespace canteen
