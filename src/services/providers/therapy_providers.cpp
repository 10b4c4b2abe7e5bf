/*
 * Bodies of the therapy and meeting providers, all over the window
 * DateWindow::fromLastMonth(Clock::today()). Most call getTherapyAppointments or
 * getAppointmentRequests with the school id, optionally narrowed by a child id or by the user's
 * id. The parent therapy list instead calls getParentTherapyAppointments with the profile id
 * alone. In demo mode the school-wide and per-child lists return empty at once, while the two
 * parent lists return the mock data.
 */
#include "services/providers/therapy_providers.h"

#include "services/demo/mock_data_service.h"
#include "services/providers/providers.h"
#include "utils/clock.h"

namespace services::detail {

QCoro::Task<QList<TherapyAppointment>> computeTherapyAppointments(state::Ref& ref) {
    // Demo mode returns before the profile is awaited, so there is neither a profile wait nor a
    // backend call.
    if (ref.watch(isDemoModeProvider)) co_return {};
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getTherapyAppointments(profile->schoolId,
                                                      DateWindow::fromLastMonth(Clock::today()));
}

QCoro::Task<QList<TherapyAppointment>> computeParentTherapies(state::Ref& ref) {
    if (ref.watch(isDemoModeProvider)) co_return MockDataService::mockTherapies();
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    // Keyed by the profile id instead of the school id: the service is asked for this user's
    // sessions.
    co_return co_await service.getParentTherapyAppointments(profile->id,
                                                            DateWindow::fromLastMonth(Clock::today()));
}

QCoro::Task<QList<TherapyAppointment>> computeChildTherapies(state::Ref& ref, const QString& childId) {
    if (ref.watch(isDemoModeProvider)) co_return {};
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    // The child id is passed as a third filter on the same read that the school-wide list uses.
    co_return co_await service.getTherapyAppointments(profile->schoolId,
                                                      DateWindow::fromLastMonth(Clock::today()), childId);
}

QCoro::Task<QList<AppointmentRequest>> computeAppointmentRequests(state::Ref& ref) {
    if (ref.watch(isDemoModeProvider)) co_return {};
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getAppointmentRequests(profile->schoolId,
                                                      DateWindow::fromLastMonth(Clock::today()));
}

QCoro::Task<QList<AppointmentRequest>> computeParentAppointments(state::Ref& ref) {
    if (ref.watch(isDemoModeProvider)) co_return MockDataService::mockAppointments();
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    // The same request read as the school-wide list, narrowed by the profile id passed as a third
    // argument.
    co_return co_await service.getAppointmentRequests(profile->schoolId,
                                                      DateWindow::fromLastMonth(Clock::today()), profile->id);
}

} // namespace services::detail
