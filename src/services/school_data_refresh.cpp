#include "services/school_data_refresh.h"

#include "services/people_providers.h"
#include "services/providers.h"

void invalidateAllSupabaseData(state::ProviderContainer& container) {
    container.invalidate(currentSchoolTenantProvider);
    container.invalidate(supabaseParentsProvider);
    container.invalidate(supabasePendingUsersProvider);
    container.invalidate(supabaseChildrenProvider);
    container.invalidate(supabaseClassesProvider);
    container.invalidate(supabaseEducatorsProvider);
}
