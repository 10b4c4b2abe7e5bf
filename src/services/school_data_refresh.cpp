#include "services/school_data_refresh.h"

#include "services/calendar_providers.h"
#include "services/canteen_providers.h"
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
    container.invalidate(supabaseCanteenMenusProvider);
    container.invalidate(supabaseMenuPlansProvider);
    container.invalidate(supabaseLunchBookingsProvider);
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
