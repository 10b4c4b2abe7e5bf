/*
 * Coroutines behind the canteen providers, plus the helper that picks which bookings provider
 * holds a given day. The school-wide bookings use DateWindow::schoolLists from today and take the
 * profile's current state. The day family, menu plans and menus wait for the profile. Menu plans
 * and menus answer from MockDataService in demo mode; the bookings have no demo branch.
 */
#include "services/providers/canteen_providers.h"

#include "services/demo/mock_data_service.h"
#include "services/providers/providers.h"
#include "services/rules/date_window.h"
#include "utils/clock.h"

const state::FutureProvider<QList<LunchBooking>>& lunchBookingsHolding(const QDate& day) {
    // For tomorrow, schoolLists(today) contains the day, so the caller gets the school-wide list.
    // For last week it does not, so the caller gets that day's own family entry. Either way,
    // callers watch one provider for any day.
    if (DateWindow::schoolLists(Clock::today()).contains(day)) return supabaseLunchBookingsProvider;
    return supabaseDayLunchBookingsProvider(day);
}

namespace services::detail {

QCoro::Task<QList<LunchBooking>> computeLunchBookings(state::Ref& ref) {
    const state::AsyncValue<std::optional<AppUser>> profile = ref.watch(currentUserProfileProvider);
    const std::optional<AppUser>* user = profile.valueOrNull();
    if (!user || !*user) co_return {};
    const QString schoolId = (*user)->schoolId;
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getLunchBookings(schoolId, DateWindow::schoolLists(Clock::today()));
}

QCoro::Task<QList<LunchBooking>> computeDayLunchBookings(state::Ref& ref, const QDate& day) {
    // Built before the co_await, while the reference parameter still points at the caller's date.
    const DateWindow days = DateWindow::day(day);
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getLunchBookings(profile->schoolId, days);
}

QCoro::Task<QList<MenuPlan>> computeMenuPlans(state::Ref& ref) {
    if (ref.watch(isDemoModeProvider)) co_return MockDataService::mockMenuPlans();
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getMenuPlans(profile->schoolId, DateWindow::fromSchoolYear(Clock::today()));
}

QCoro::Task<QList<LunchMenu>> computeCanteenMenus(state::Ref& ref) {
    if (ref.watch(isDemoModeProvider)) co_return MockDataService::mockMenus();
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getCanteenMenus(profile->schoolId, DateWindow::fromThisMonth(Clock::today()));
}

} // namespace services::detail
