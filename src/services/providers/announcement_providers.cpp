/*
 * Coroutines behind the announcement and document providers. Each waits for the current profile
 * with ref.future and returns an empty result when there is none. Otherwise it asks the watched
 * SupabaseDataService for rows of the profile's school, windowed from the start of the current
 * school year by Clock::today(). The three document functions first check isDemoModeProvider and
 * answer with MockDataService lists; watching it makes them run again when demo mode changes.
 */
#include "services/providers/announcement_providers.h"

#include "services/data/document_submission_count.h"
#include "services/demo/mock_data_service.h"
#include "services/providers/providers.h"
#include "utils/clock.h"

namespace services::detail {

QCoro::Task<QList<Announcement>> computeAnnouncements(state::Ref& ref) {
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getAnnouncements(profile->schoolId,
                                                DateWindow::fromSchoolYear(Clock::today()));
}

QCoro::Task<QList<SchoolDocument>> computeSchoolDocuments(state::Ref& ref) {
    if (ref.watch(isDemoModeProvider)) co_return MockDataService::mockDocuments();
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getSchoolDocuments(profile->schoolId,
                                                  DateWindow::fromSchoolYear(Clock::today()));
}

QCoro::Task<QList<DocumentSubmission>> computeDocumentSubmissions(state::Ref& ref,
                                                                  const QString& documentId) {
    // Copied before the first co_await: the coroutine frame holds the parameter as a reference,
    // and the caller's string need not outlive the suspension.
    const QString key = documentId;
    if (ref.watch(isDemoModeProvider)) co_return MockDataService::mockSubmissions();
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getDocumentSubmissions(key);
}

QCoro::Task<int> computeDocumentSubmissionCount(state::Ref& ref, const QString& documentId) {
    const QString key = documentId;
    // Counts the same mock list that the submissions provider returns in demo mode, so a card's
    // number matches the list it opens.
    if (ref.watch(isDemoModeProvider)) co_return int(MockDataService::mockSubmissions().size());
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return 0;
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await countDocumentSubmissions(service.client(), key);
}

} // namespace services::detail
