/*
 * Opens the database read-only, builds the account store and data API over it, and destroys both
 * before closing the connection.
 */
#include "app/read_connection.h"

namespace server {

ReadConnection::ReadConnection(const QString& databasePath, DataSettings settings) {
    m_db.open(databasePath);
    m_db.exec(QStringLiteral("PRAGMA query_only=ON"));
    m_accounts = std::make_unique<AccountStore>(m_db);
    m_rest = std::make_unique<RestApi>(m_db, *m_accounts, settings);
}

ReadConnection::~ReadConnection() {
    m_rest.reset();
    m_accounts.reset();
    m_db.close();
}

} // namespace server
