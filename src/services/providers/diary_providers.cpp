/*
 * Bodies of the two diary provider families. Each waits for the signed-in profile and returns an
 * empty list without one. Otherwise it asks the data service for the profile's school over a date
 * window built from Clock::today().
 */
#include "services/providers/diary_providers.h"

#include "services/providers/providers.h"
#include "utils/clock.h"

namespace services::detail {

QCoro::Task<QList<DailyEvent>> computeDailyEvents(state::Ref& ref, const std::optional<QString>& childId) {
    const std::optional<QString> key = childId;
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    // The family's key picks the query: with a child id it reads that child's list over
    // DateWindow::childList, and with none it reads the school's lists over
    // DateWindow::schoolLists.
    if (key)
        co_return co_await service.getDailyEvents(profile->schoolId, *key,
                                                  DateWindow::childList(Clock::today()));
    co_return co_await service.getDailyEvents(profile->schoolId, DateWindow::schoolLists(Clock::today()));
}

QCoro::Task<QList<DailyEvent>> computeSchoolDayMovements(state::Ref& ref, const QDate& day) {
    // The window depends only on the family's key, so each day asked for is its own member with
    // its own read.
    const DateWindow days = DateWindow::day(day);
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getSchoolMovements(profile->schoolId, days);
}

} // namespace services::detail
