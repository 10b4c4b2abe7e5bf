/*
 * Bodies of the core providers and the profile re-read helper. Both services are built over the
 * one client held in supabaseClientProvider. The auth state stream forwards that client's
 * authentication signal. The profile provider watches the stream, and the stored-profile and
 * tenant providers await the profile. rereadUnreadProfile works on a container from outside any
 * provider.
 */
#include "services/providers/providers.h"

#include "services/demo/mock_data_service.h"
#include "state/provider_container.h"

#include <stdexcept>

namespace services::detail {

namespace {

// Throws rather than dereferencing an empty shared pointer, which is the provider's initial value
// until a client is set.
supabase::SupabaseClient& requireClient(const std::shared_ptr<supabase::SupabaseClient>& client) {
    if (!client) throw std::logic_error("the backend client is not set: set supabaseClientProvider first");
    return *client;
}

} // namespace

SupabaseDataService computeDataService(state::Ref& ref) {
    return SupabaseDataService(requireClient(ref.watch(supabaseClientProvider)));
}

SupabaseAuthService computeAuthService(state::Ref& ref) {
    return SupabaseAuthService(requireClient(ref.watch(supabaseClientProvider)));
}

void setUpAuthState(state::Ref& ref, state::StreamSink<AuthState> sink) {
    // Each authStateChanged signal is mapped to one AuthState value pushed into the sink.
    supabase::AuthClient& auth = ref.watch(supabaseAuthServiceProvider).authStateChanges();
    sink.connect(&auth, &supabase::AuthClient::authStateChanged,
                 [](supabase::AuthEvent event, const std::optional<supabase::Session>& session) {
                     return AuthState{event, session};
                 });
}

QCoro::Task<std::optional<AppUser>> computeCurrentUserProfile(state::Ref& ref) {
    if (ref.watch(isDemoModeProvider)) co_return ref.watch(demoUserProfileProvider);
    ref.watch(authStateProvider); // every authentication event reads the profile again
    const SupabaseAuthService auth = ref.watch(supabaseAuthServiceProvider);
    const std::optional<supabase::Session> session = auth.client().auth().currentSession();
    // A session whose user id is empty counts as signed out, so no profile is requested for it.
    if (!session || session->userId().isEmpty()) co_return std::nullopt;
    co_return co_await auth.getSignedInProfile(session->userId());
}

QCoro::Task<std::optional<AppUser>> computeProfileAsStored(state::Ref& ref) {
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    // With no profile, or in demo mode, the awaited value is returned without a backend read.
    // Otherwise the row is fetched again by the profile's id.
    if (!profile || ref.watch(isDemoModeProvider)) co_return profile;
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getProfile(profile->id);
}

QCoro::Task<std::optional<SchoolTenant>> computeCurrentSchoolTenant(state::Ref& ref) {
    if (ref.watch(isDemoModeProvider)) co_return SchoolTenant::fromJson(MockDataService::mockTenant());
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return std::nullopt;
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getSchoolTenant(profile->schoolId);
}

} // namespace services::detail

void rereadUnreadProfile(state::ProviderContainer& container) {
    if (!container.exists(currentUserProfileProvider)) return;
    const auto profile = container.read(currentUserProfileProvider);
    // Only a finished read that failed is invalidated. One still loading is left to finish, and
    // one with a value is untouched.
    if (profile.hasError() && !profile.isLoading()) container.invalidate(currentUserProfileProvider);
}
