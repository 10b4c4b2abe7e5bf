/*
 * Reads therapy sessions of earlier months on request and merges them into a list. olderSessions
 * builds an OlderItems that calls readSessions for each month window it asks for.
 * withOlderSessions merges those months with a list and sorts the result newest first.
 */
#include "screens/shared/therapy/older_sessions.h"

#include "services/data/older_spans.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "utils/clock.h"

#include <algorithm>

namespace therapy {

namespace {

QCoro::Task<QList<TherapyAppointment>> readSessions(state::ProviderContainer& container, SessionsOf whose,
                                                    DateWindow days) {
    // Waits for the signed-in profile; with none, the month reads as empty.
    const std::optional<AppUser> profile = co_await container.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = container.read(supabaseDataServiceProvider);
    // Parent pages read by the profile's id, any other page by its school's id.
    if (whose == SessionsOf::parent)
        co_return co_await services::parentSessionsOn(service, profile->id, days);
    co_return co_await services::sessionsOn(service, profile->schoolId, days);
}

} // namespace

OlderItems<TherapyAppointment>* olderSessions(state::ProviderContainer& container, SessionsOf whose,
                                              QWidget* page) {
    // The lambda keeps only this pointer, so the container must outlive the returned object.
    state::ProviderContainer* shared = &container;
    return new OlderItems<TherapyAppointment>(
        OlderSpan::month, DateWindow::fromLastMonth(Clock::today()).first,
        [shared, whose](DateWindow days) { return readSessions(*shared, whose, days); }, page);
}

QList<TherapyAppointment> withOlderSessions(const OlderItems<TherapyAppointment>& older,
                                            const QList<TherapyAppointment>& list) {
    QList<TherapyAppointment> all = older.mergedWith(list);
    // The list's unanswered sessions reach further back than the months read: one order for both.
    std::stable_sort(all.begin(), all.end(), [](const TherapyAppointment& a, const TherapyAppointment& b) {
        return a.scheduledDateTime > b.scheduledDateTime;
    });
    return all;
}

} // namespace therapy
