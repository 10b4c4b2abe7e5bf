#pragma once

// Where a signed-in account goes, shared by the login page and the start-up decision so that both treat
// an account alike: an account waiting for approval goes nowhere, a required password change comes
// before anything else, an administrator whose school is not set up yet goes to the set-up wizard, and
// every known role to the school transition page of that role.

#include "models/app_user.h"

#include <QCoroTask>
#include <QString>

namespace supabase {
class SupabaseClient;
}

namespace AccountLanding {

enum class Step {
    NotApproved,    // sign out; nothing else
    ChangePassword, // forcePasswordChange
    Administrator,  // adminLocation() decides between the wizard and the transition page
    RoleHome,       // the school transition page of the role
    UnknownRole,    // no workspace for it
};

Step stepFor(const AppUser& profile);

// "/school_transition?role=<role>" for the four roles; empty for `unknown`.
QString transitionFor(UserRole role);

// The administrator's way on: the set-up wizard unless the school's `is_setup_completed` is exactly true.
// A read that fails (no row, no school, no connection) is ignored and leads to the transition page.
QCoro::Task<QString> adminLocation(supabase::SupabaseClient& client, QString schoolId);

} // namespace AccountLanding
