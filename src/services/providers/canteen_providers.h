#pragma once

// The canteen lists of the signed-in user's school. None applies a role: every role gets the whole
// school's bookings, plans and menus, and screens keep what concerns them.

#include "models/lunch_booking.h"
#include "models/lunch_menu.h"
#include "models/menu_plan.h"
#include "state/provider.h"

#include <QDate>
#include <QList>

namespace services::detail {
QCoro::Task<QList<LunchBooking>> computeLunchBookings(state::Ref& ref);
QCoro::Task<QList<LunchBooking>> computeDayLunchBookings(state::Ref& ref, const QDate& day);
QCoro::Task<QList<MenuPlan>> computeMenuPlans(state::Ref& ref);
QCoro::Task<QList<LunchMenu>> computeCanteenMenus(state::Ref& ref);
} // namespace services::detail

// The school's bookings of today and the year ahead (DateWindow::schoolLists). Takes the profile as it
// is at the moment (empty while there is none, and computed again once it arrives) rather than waiting
// for it. No demo branch: under the demo profile it reads the demo school's rows. Writers invalidate it
// after a booking or a cancellation.
inline const state::FutureProvider<QList<LunchBooking>> supabaseLunchBookingsProvider{
    "supabaseLunchBookings", &services::detail::computeLunchBookings};

// The school's bookings of one day (DateWindow::day): for a page that shows a day the list above does not
// hold (one before today). Empty without a profile; dropped when nothing listens. The application-wide
// refresh leaves it alone: a page showing such a day reads it again when the list above reloads.
inline const state::FutureProviderFamily<QList<LunchBooking>, QDate> supabaseDayLunchBookingsProvider{
    "supabaseDayLunchBookings", &services::detail::computeDayLunchBookings, state::autoDispose};

// Where `day`'s bookings are: the school's list when it holds the day (today and the year ahead), else the
// day's own list.
const state::FutureProvider<QList<LunchBooking>>& lunchBookingsHolding(const QDate& day);

// The school's menu plans valid on a day from the start of the school year on, latest first; empty in
// demo mode. Dropped when nothing listens.
inline const state::FutureProvider<QList<MenuPlan>> supabaseMenuPlansProvider{
    "supabaseMenuPlans", &services::detail::computeMenuPlans, state::autoDispose};

// The school's dated menus from the first day of this month on, oldest first; empty in demo mode. Dropped
// when nothing listens.
inline const state::FutureProvider<QList<LunchMenu>> supabaseCanteenMenusProvider{
    "supabaseCanteenMenus", &services::detail::computeCanteenMenus, state::autoDispose};
