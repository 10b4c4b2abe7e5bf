/*
 * Implements the application-wide refresh by invalidating, in one pass, the school row and the
 * list providers of every area header included above. Families are invalidated as a whole, so
 * every key's member is covered. The profile is handled first through rereadUnreadProfile. Lists
 * that recompute afterwards then wait on a new profile read rather than meeting the old failure.
 */
#include "services/providers/school_data_refresh.h"

#include "services/providers/announcement_providers.h"
#include "services/providers/attendance_providers.h"
#include "services/providers/calendar_providers.h"
#include "services/providers/canteen_providers.h"
#include "services/providers/diary_providers.h"
#include "services/providers/fee_providers.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/providers/therapy_providers.h"

void invalidateAllSupabaseData(state::ProviderContainer& container) {
    // Comes before the lists because they all await currentUserProfileProvider. A failed profile
    // left in place would make each of them fail again.
    rereadUnreadProfile(container);
    container.invalidate(currentSchoolTenantProvider);
    container.invalidate(supabaseParentsProvider);
    container.invalidate(supabasePendingUsersProvider);
    container.invalidate(supabaseChildrenProvider);
    container.invalidate(supabaseClassesProvider);
    container.invalidate(supabaseEducatorsProvider);
    container.invalidate(supabaseAllEducatorAttendanceProvider);
    container.invalidate(supabaseDailyEventsProvider); // every instance, with or without a child
    container.invalidate(supabaseAnnouncementsProvider);
    container.invalidate(supabaseSchoolDocumentsProvider);
    container.invalidate(supabaseDocumentSubmissionsProvider);     // every document's list
    container.invalidate(supabaseDocumentSubmissionCountProvider); // and its count
    container.invalidate(supabaseCanteenMenusProvider);
    container.invalidate(supabaseMenuPlansProvider);
    container.invalidate(supabaseLunchBookingsProvider);
    container.invalidate(supabaseLockerNotesProvider);
    container.invalidate(supabaseChildLockerNotesProvider); // every child's list
    // Invalidating the fee stream restarts its live subscription instead of issuing a one-off
    // read.
    container.invalidate(supabaseSchoolFeesProvider);
    container.invalidate(supabaseFeeTemplatesProvider);
    container.invalidate(supabaseFeeAutomationsProvider);
    container.invalidate(supabaseSchoolCalendarProvider);
    container.invalidate(supabaseAppointmentRequestsProvider);
    container.invalidate(supabaseParentAppointmentsProvider);
    container.invalidate(supabaseTherapyAppointmentsProvider);
    container.invalidate(supabaseChildTherapiesProvider); // every child's list
    container.invalidate(supabaseParentTherapiesProvider);
    container.invalidate(supabaseFeedbacksProvider);
}
