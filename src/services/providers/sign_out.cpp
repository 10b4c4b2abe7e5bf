#include "services/providers/sign_out.h"

#include "services/demo/demo_mode.h"
#include "services/platform/local_storage_service.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"

QCoro::Task<> signOutOfAccount(state::ProviderContainer& container) {
    container.setState(isDemoModeProvider, false);
    container.setState(demoRoleProvider, std::optional<UserRole>());
    if (const auto client = container.read(supabaseClientProvider)) {
        co_await SupabaseAuthService(*client).signOut();
        co_return;
    }
    // Without a backend client there is no session, but the remembered choice still goes.
    LocalStorageService::remove(Preferences::autoLogin.name);
}
