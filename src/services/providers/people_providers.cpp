/*
 * Bodies of the people and class providers. Each checks demo mode before awaiting anything, so
 * demo mode never waits for a profile. After that it waits for the profile and, where a list is
 * narrowed, branches on the role. For an educator, classes come from the educators provider and
 * children from the classes provider. For a parent, classes come from the children provider, whose
 * parent branch reads the service directly. No role takes a path that loops back to itself.
 */
#include "services/providers/people_providers.h"

#include "services/demo/mock_data_service.h"
#include "services/providers/providers.h"
#include "services/rules/role_visibility.h"

namespace services::detail {

QCoro::Task<QList<SchoolClass>> computeClasses(state::Ref& ref) {
    if (ref.watch(isDemoModeProvider)) co_return MockDataService::mockClasses();
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    switch (profile->role) {
    case UserRole::admin:
        co_return co_await service.getClasses(profile->schoolId);
    // The lists these are worked out from come from their own providers, so a refresh reads each once.
    case UserRole::educator: {
        const auto educators = co_await ref.future(supabaseEducatorsProvider);
        // classesOfEducator works only from the educators list and the profile id, so the service
        // is not called for an educator's classes.
        co_return visibility::classesOfEducator(educators, profile->id);
    }
    case UserRole::parent: {
        const auto children = co_await ref.future(supabaseChildrenProvider);
        // classesOfGuardian gets the whole school's classes from the service, the children from
        // supabaseChildrenProvider and the profile id. For a parent profile those children are
        // already narrowed.
        const auto classes = co_await service.getClasses(profile->schoolId);
        co_return visibility::classesOfGuardian(classes, children, profile->id);
    }
    case UserRole::delegate:
    case UserRole::unknown:
        break;
    }
    co_return {};
}

QCoro::Task<QList<ChildProfile>> computeChildren(state::Ref& ref) {
    if (ref.watch(isDemoModeProvider)) co_return MockDataService::mockChildren();
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    switch (profile->role) {
    case UserRole::admin:
        co_return co_await service.getChildren(profile->schoolId);
    case UserRole::parent:
    // Parent and delegate share one branch: the whole school's children are read, then narrowed by
    // the profile id.
    case UserRole::delegate: {
        const auto children = co_await service.getChildren(profile->schoolId);
        co_return visibility::childrenOfGuardian(children, profile->id);
    }
    case UserRole::educator: {
        // An educator's children come after two provider waits. The first is the classes provider,
        // which for an educator itself waits for supabaseEducatorsProvider.
        const auto classes = co_await ref.future(supabaseClassesProvider);
        const auto children = co_await service.getChildren(profile->schoolId);
        co_return visibility::childrenInClasses(children, classes);
    }
    case UserRole::unknown:
        break;
    }
    co_return {};
}

QCoro::Task<QList<EducatorProfile>> computeEducators(state::Ref& ref) {
    if (ref.watch(isDemoModeProvider)) co_return MockDataService::mockEducators();
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getEducators(profile->schoolId);
}

QCoro::Task<QList<AppUser>> computePendingUsers(state::Ref& ref) {
    if (ref.watch(isDemoModeProvider)) co_return MockDataService::mockPendingUsers();
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getPendingUsers(profile->schoolId);
}

QCoro::Task<QList<AppUser>> computeParents(state::Ref& ref) {
    if (ref.watch(isDemoModeProvider)) co_return MockDataService::mockParents();
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getParents(profile->schoolId);
}

} // namespace services::detail
