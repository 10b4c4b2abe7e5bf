#include "services/demo/demo_mode.h"

#include "services/demo/demo_identity.h"

using namespace Qt::StringLiterals;

QString demo::nothingSentText() {
    return u"Modalità demo: nulla viene inviato. Accedi con il tuo account per usare questa funzione."_s;
}

namespace services::detail {

std::optional<AppUser> computeDemoUserProfile(state::Ref& ref) {
    const bool demoMode = ref.watch(isDemoModeProvider);
    const std::optional<UserRole> role = ref.watch(demoRoleProvider);
    if (!demoMode || !role) return std::nullopt;
    return demo::demoUserProfile(*role);
}

} // namespace services::detail
