#pragma once

// The people and class lists of the signed-in user's school. Each one, in demo mode, yields the demo
// records without calling the backend; otherwise it waits for `currentUserProfileProvider` (so it is
// recomputed when the profile changes), yields the empty list without a profile, and reads the whole
// school. The classes and the children are then narrowed to what the user's role may see
// (services/rules/role_visibility.h); the other lists apply no role. A failed read is the provider's error.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/educator_profile.h"
#include "models/school_class.h"
#include "state/provider.h"

#include <QList>

namespace services::detail {
QCoro::Task<QList<SchoolClass>> computeClasses(state::Ref& ref);
QCoro::Task<QList<ChildProfile>> computeChildren(state::Ref& ref);
QCoro::Task<QList<EducatorProfile>> computeEducators(state::Ref& ref);
QCoro::Task<QList<AppUser>> computePendingUsers(state::Ref& ref);
QCoro::Task<QList<AppUser>> computeParents(state::Ref& ref);
} // namespace services::detail

// Administrator: every class; educator: their assigned classes; parent: the classes of their children;
// delegate and unknown: none.
inline const state::FutureProvider<QList<SchoolClass>> supabaseClassesProvider{
    "supabaseClasses", &services::detail::computeClasses};

// Administrator: every child; educator: the children of `supabaseClassesProvider`'s classes; parent and
// delegate: the children they head or guard; unknown: none.
inline const state::FutureProvider<QList<ChildProfile>> supabaseChildrenProvider{
    "supabaseChildren", &services::detail::computeChildren};

// The school's educators with their classes, for every role.
inline const state::FutureProvider<QList<EducatorProfile>> supabaseEducatorsProvider{
    "supabaseEducators", &services::detail::computeEducators};

// The school's accounts awaiting approval.
inline const state::FutureProvider<QList<AppUser>> supabasePendingUsersProvider{
    "supabasePendingUsers", &services::detail::computePendingUsers};

// The school's parents and delegates.
inline const state::FutureProvider<QList<AppUser>> supabaseParentsProvider{"supabaseParents",
                                                                           &services::detail::computeParents};
