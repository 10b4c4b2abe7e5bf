#pragma once

// Leaving the account, the part every "Esci" shares: demo mode off, then the session ended, the local
// copy first (so a person can always leave a shared computer), then the backend. A failure of the
// backend's part is thrown once the local part has happened. The UI side, which then goes to the login
// page, is widgets/sign_out_to_login.h.

#include <QCoroTask>

namespace state {
class ProviderContainer;
}

QCoro::Task<> signOutOfAccount(state::ProviderContainer& container);
