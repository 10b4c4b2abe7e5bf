#pragma once

// The core providers: the backend client, the two services, the authentication state, the signed-in
// profile and the school row. List providers live in one header per area (people_providers.h, …).
//
// Wiring. The backend client is one per process and is held by `supabaseClientProvider`, which starts
// empty. The application makes the client from the ".env" values at start and sets it, before anything
// reads the services; tests set a client pointed at their in-process server:
//
//   auto client = createSupabaseClientFromEnv(dotenv::load(u".env"_s));   //
//   services/platform/backend_client.h co_await client->auth().initialize(); // restores the stored session
//   container.setState(supabaseClientProvider, client);
//
// Everything else follows from it: the services wrap that client, `authStateProvider` follows its
// authentication events, and `currentUserProfileProvider` reads the profile of the session's user again
// on every event (or yields the demo identity while demo mode is on). Every school list waits for that
// profile and reads the profile's school, so signing in, signing out and switching demo mode recompute
// them all. Reading a service before a client is set throws std::logic_error.

#include "models/app_user.h"
#include "models/school_tenant.h"
#include "services/data/supabase_auth_service.h"
#include "services/data/supabase_data_service.h"
#include "services/demo/demo_mode.h"
#include "state/provider.h"
#include "supabase/session.h"
#include "supabase/supabase_client.h"

#include <QJsonObject>
#include <memory>
#include <optional>

// One authentication event with the session after it (none once signed out).
struct AuthState {
    supabase::AuthEvent event;
    std::optional<supabase::Session> session;
};

inline const state::StateProvider<std::shared_ptr<supabase::SupabaseClient>> supabaseClientProvider{
    "supabaseClient", std::shared_ptr<supabase::SupabaseClient>()};

namespace services::detail {
SupabaseDataService computeDataService(state::Ref& ref);
SupabaseAuthService computeAuthService(state::Ref& ref);
void setUpAuthState(state::Ref& ref, state::StreamSink<AuthState> sink);
QCoro::Task<std::optional<AppUser>> computeCurrentUserProfile(state::Ref& ref);
QCoro::Task<std::optional<AppUser>> computeProfileAsStored(state::Ref& ref);
QCoro::Task<std::optional<SchoolTenant>> computeCurrentSchoolTenant(state::Ref& ref);
} // namespace services::detail

// The data-access service over the process-wide client; no demo branch.
inline const state::Provider<SupabaseDataService> supabaseDataServiceProvider{
    "supabaseDataService", &services::detail::computeDataService};

// The authentication service over the process-wide client; no demo branch.
inline const state::Provider<SupabaseAuthService> supabaseAuthServiceProvider{
    "supabaseAuthService", &services::detail::computeAuthService};

// The latest authentication event; loading until the first one.
inline const state::StreamProvider<AuthState> authStateProvider{"authState",
                                                                &services::detail::setUpAuthState};

// The signed-in user's profile: the demo identity in demo mode; otherwise none without a session (or
// when the backend answers without a readable profile), else the session user's `profiles` row; an
// error when the read got no answer (the server hangs), which every school list then shows. Recomputed
// on every authentication event.
inline const state::FutureProvider<std::optional<AppUser>> currentUserProfileProvider{
    "currentUserProfile", &services::detail::computeCurrentUserProfile};

// Reads the signed-in profile again when its last read failed, and leaves it alone otherwise: a retry
// or a refresh of the lists, which all wait for it, would otherwise meet the same failure.
void rereadUnreadProfile(state::ProviderContainer& container);

// The signed-in user's profile read again whenever a page starts showing it (dropped when none does): an
// edit form opens with the row as it is then, not as it was at sign-in.
inline const state::FutureProvider<std::optional<AppUser>> profileAsStoredProvider{
    "profileAsStored", &services::detail::computeProfileAsStored, state::autoDispose};

// The `school_tenants` row of the profile's school: the demo school in demo mode, none without a profile.
inline const state::FutureProvider<std::optional<SchoolTenant>> currentSchoolTenantProvider{
    "currentSchoolTenant", &services::detail::computeCurrentSchoolTenant};
