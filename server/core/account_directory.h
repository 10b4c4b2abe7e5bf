#pragma once

// What the data side needs of the account store without depending on it:
// the account-deleting procedures remove the account with its sessions.

#include <QString>

namespace server {

class AccountDirectory {
public:
    virtual ~AccountDirectory() = default;
    // Deletes the account, its sessions and refresh tokens; no-op when absent. Runs inside the caller's
    // transaction.
    virtual void deleteAccount(const QString& userId) = 0;
};

} // namespace server
