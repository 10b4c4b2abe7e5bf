#pragma once

// The remote procedures under "/rest/v1/rpc/<name>". Each runs inside the request's
// transaction; the rows it changes go through the RowStore so they are published.

#include "access/access_policy.h"
#include "core/account_directory.h"
#include "core/api_types.h"
#include "rest/row_store.h"

#include <QJsonObject>

namespace server {

class Procedures {
public:
    Procedures(RowStore& store, AccessPolicy& access, AccountDirectory& accounts);

    // Throws ApiError PGRST202 for unknown names or arguments, 42501 when refused, P0001 when raised.
    ApiResponse call(const QString& name, const QJsonObject& args);

private:
    ApiResponse deleteMyAccount();
    ApiResponse deleteUserCompletely(const QString& targetId);
    ApiResponse deleteAccountIfUnlinked(const QString& targetId);
    ApiResponse nextInvoiceNumber(const QString& schoolId);
    ApiResponse chatUnreadCounts(const QString& schoolId);

    RowStore& m_store;
    AccessPolicy& m_access;
    AccountDirectory& m_accounts;
};

} // namespace server
