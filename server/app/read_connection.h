#pragma once

// A connection of its own to the database for a thread that answers data reads: read-only, so a
// read that tried to write fails rather than bypass the event loop's order, with the data API
// over it.

#include "auth/account_store.h"
#include "core/database.h"
#include "rest/rest_api.h"

#include <memory>

namespace server {

class ReadConnection {
public:
    // Opens `databasePath`; throws std::runtime_error when it fails.
    ReadConnection(const QString& databasePath, DataSettings settings);
    ~ReadConnection();
    ReadConnection(const ReadConnection&) = delete;
    ReadConnection& operator=(const ReadConnection&) = delete;

    Database& db() { return m_db; }
    RestApi& rest() { return *m_rest; }

private:
    Database m_db;
    std::unique_ptr<AccountStore> m_accounts;
    std::unique_ptr<RestApi> m_rest;
};

} // namespace server
