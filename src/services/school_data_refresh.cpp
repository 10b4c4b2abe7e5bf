/*
 * Invalidates, in the given container, each provider that holds rows read from the backend. That
 * covers the school row, people and classes, attendance and daily events, announcements and
 * documents, canteen and locker notes, fees, calendar, appointments, therapies and feedbacks. A
 * provider that takes an argument is invalidated as a whole, so all its instances go in one call.
 * A backend-fed provider missing from this list is left as it is by this call.
 */
#include "services/school_data_refresh.h"

#include "services/announcement_providers.h"
#include "services/attendance_providers.h"
#include "services/calendar_providers.h"
#include "services/canteen_providers.h"
#include "services/diary_providers.h"
#include "services/fee_providers.h"
#include "services/people_providers.h"
#include "services/providers.h"
#include "services/therapy_providers.h"

void invalidateAllSupabaseData(state::ProviderContainer& container) {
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
    container.invalidate(supabaseDocumentSubmissionsProvider); // every document's list
    container.invalidate(supabaseCanteenMenusProvider);
    // Menus, menu plans and lunch bookings are separate providers, so the canteen needs all three.
    container.invalidate(supabaseMenuPlansProvider);
    container.invalidate(supabaseLunchBookingsProvider);
    container.invalidate(supabaseLockerNotesProvider);
    container.invalidate(supabaseSchoolFeesProvider);
    container.invalidate(supabaseFeeTemplatesProvider);
    container.invalidate(supabaseFeeAutomationsProvider);
    container.invalidate(supabaseSchoolCalendarProvider);
    // Both the appointment requests and the parents' appointments are listed, so neither side
    // keeps old rows.
    container.invalidate(supabaseAppointmentRequestsProvider);
    container.invalidate(supabaseParentAppointmentsProvider);
    container.invalidate(supabaseTherapyAppointmentsProvider);
    container.invalidate(supabaseChildTherapiesProvider); // every child's list
    container.invalidate(supabaseParentTherapiesProvider);
    container.invalidate(supabaseFeedbacksProvider);
}
