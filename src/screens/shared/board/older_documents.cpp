/*
 * Builds the archive's loader of earlier school years: an OlderItems list that counts back from
 * the first day of the current school year and, for each window it is asked for, reads the
 * signed-in school's documents uploaded in that window.
 */
#include "screens/shared/board/older_documents.h"

#include "services/data/older_spans.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "state/provider_container.h"
#include "utils/clock.h"

namespace board {

namespace {

QCoro::Task<QList<SchoolDocument>> readDocuments(state::ProviderContainer& container, DateWindow days) {
    // With no signed-in school the window reads as an empty list, not as an error.
    const std::optional<SignedInSchool> school = co_await signedInSchool(container);
    if (!school) co_return {};
    const SupabaseDataService service = container.read(supabaseDataServiceProvider);
    co_return co_await services::documentsUploadedOn(service, school->schoolId, days);
}

} // namespace

OlderItems<SchoolDocument>* olderDocuments(state::ProviderContainer& container, QWidget* page) {
    state::ProviderContainer* shared = &container;
    return new OlderItems<SchoolDocument>(
        OlderSpan::schoolYear, DateWindow::fromSchoolYear(Clock::today()).first,
        [shared](DateWindow days) { return readDocuments(*shared, days); }, page);
}

} // namespace board
