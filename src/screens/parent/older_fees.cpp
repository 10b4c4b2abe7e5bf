/*
 * Builds the parent's control for earlier fee years: each window of days it asks for is read as
 * the signed-in school's fees, and an empty list comes back when no school is signed in.
 */
#include "screens/parent/older_fees.h"

#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "state/provider_container.h"
#include "utils/clock.h"

namespace {

QCoro::Task<QList<SchoolFee>> readFees(state::ProviderContainer& container, DateWindow days) {
    const std::optional<SignedInSchool> school = co_await signedInSchool(container);
    if (!school) co_return {};
    const SupabaseDataService service = container.read(supabaseDataServiceProvider);
    co_return co_await service.getSchoolFees(school->schoolId, days);
}

} // namespace

OlderItems<SchoolFee>* olderFees(state::ProviderContainer& container, QWidget* page) {
    // The container is reached through a pointer captured by the read lambda, which OlderItems
    // calls again at each later request.
    state::ProviderContainer* shared = &container;
    return new OlderItems<SchoolFee>(
        OlderSpan::schoolYear, DateWindow::fromSchoolYear(Clock::today()).first,
        [shared](DateWindow days) { return readFees(*shared, days); }, page);
}
