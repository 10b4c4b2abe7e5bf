#pragma once

// The demo-mode switch and the demo identity. Callers set the state: the login page's demo buttons turn
// demo mode on with a role; a real sign-in and the logout turn it off and clear the role.
//
//   container.setState(isDemoModeProvider, true);
//   container.setState(demoRoleProvider, std::optional<UserRole>(UserRole::parent));

#include "models/app_user.h"
#include "models/user_role.h"
#include "state/provider.h"

#include <QString>
#include <optional>

class DemoModeNotifier : public state::Notifier<bool> {
protected:
    bool build(state::Ref&) override { return false; }
};

class DemoRoleNotifier : public state::Notifier<std::optional<UserRole>> {
protected:
    std::optional<UserRole> build(state::Ref&) override { return std::nullopt; }
};

inline const state::NotifierProvider<DemoModeNotifier> isDemoModeProvider{"isDemoMode"};

namespace demo {
// Said by a page whose sending would make accounts or requests nobody can see in demo mode: nothing is
// sent, and the form keeps what was typed.
QString nothingSentText();
} // namespace demo
inline const state::NotifierProvider<DemoRoleNotifier> demoRoleProvider{"demoRole"};

namespace services::detail {
std::optional<AppUser> computeDemoUserProfile(state::Ref& ref);
}

// None unless demo mode is on and a role is chosen; otherwise the demo identity of that role.
inline const state::Provider<std::optional<AppUser>> demoUserProfileProvider{
    "demoUserProfile", &services::detail::computeDemoUserProfile};
