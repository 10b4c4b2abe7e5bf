/*
 * Coroutines for staff clock records and locker notes, plus one helper that invalidates both
 * locker-note providers. The clock functions wait for the profile with ref.future and return empty
 * without one. The locker-note functions take the profile's current state through ref.watch, so
 * they return empty while it loads and run again when it changes. Every query is scoped to the
 * profile's school and bounded by a DateWindow computed from Clock::today().
 */
#include "services/providers/attendance_providers.h"

#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "utils/clock.h"

namespace services::detail {

QCoro::Task<QList<AttendanceRecord>> computeAllEducatorAttendance(state::Ref& ref) {
    if (ref.watch(isDemoModeProvider)) co_return {};
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getAllEducatorAttendances(profile->schoolId,
                                                         DateWindow::schoolLists(Clock::today()));
}

QCoro::Task<QList<AttendanceRecord>> computeDayEducatorAttendance(state::Ref& ref, const QDate& day) {
    // Built before the first suspension, while the reference parameter still refers to the
    // caller's date.
    const DateWindow days = DateWindow::day(day);
    if (ref.watch(isDemoModeProvider)) co_return {};
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getAllEducatorAttendances(profile->schoolId, days);
}

QCoro::Task<QList<AttendanceRecord>> computeEducatorAttendance(state::Ref& ref, const QString& educatorId) {
    const QString key = educatorId;
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getEducatorAttendance(profile->schoolId, key,
                                                     DateWindow::fromLastMonthStart(Clock::today()));
}

QCoro::Task<std::optional<QList<AttendanceRecord>>> computeMyEducatorAttendance(state::Ref& ref) {
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return std::nullopt;
    // Goes through the family entry keyed by the user's own id instead of querying the service
    // itself, so it gives whatever that entry holds.
    const QList<AttendanceRecord> records =
        co_await ref.future(supabaseEducatorAttendanceProvider(profile->id));
    co_return records;
}

QCoro::Task<QList<LockerNote>> computeLockerNotes(state::Ref& ref) {
    const auto profileState = ref.watch(currentUserProfileProvider);
    // valueOrNull is null while the profile has no value yet, and the inner optional is empty when
    // nobody is signed in; both cases give the empty list.
    const std::optional<AppUser>* profile = profileState.valueOrNull();
    if (!profile || !*profile) co_return {};
    const QString schoolId = (*profile)->schoolId;
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getLockerNotes(schoolId, DateWindow::fromLastMonth(Clock::today()));
}

QCoro::Task<QList<LockerNote>> computeChildLockerNotes(state::Ref& ref, const QString& childId) {
    const QString key = childId;
    const auto profileState = ref.watch(currentUserProfileProvider);
    const std::optional<AppUser>* profile = profileState.valueOrNull();
    if (!profile || !*profile) co_return {};
    const QString schoolId = (*profile)->schoolId;
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    // Uses the same window as the school's list, with the child id as an extra filter.
    co_return co_await service.getLockerNotes(schoolId, DateWindow::fromLastMonth(Clock::today()), key);
}

} // namespace services::detail

// Invalidating the family as a whole makes every child's list read again, alongside the school's
// list.
void invalidateLockerNotes(state::ProviderContainer& container) {
    container.invalidate(supabaseLockerNotesProvider);
    container.invalidate(supabaseChildLockerNotesProvider);
}
