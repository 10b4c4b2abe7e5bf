#pragma once

// "/auth/v1/admin/users": create, list, get, update and delete accounts. The auth API
// lets only service-role callers through to it.

#include "auth/account_store.h"
#include "core/api_types.h"

namespace server {

class AdminUsersApi {
public:
    explicit AdminUsersApi(AccountStore& accounts);

    // `subPath` is below "admin/", e.g. "users" or "users/<id>". Throws AuthError.
    ApiResponse handle(const QByteArray& method, const QString& subPath, const QByteArray& rawQuery,
                       const QJsonObject& body);

private:
    ApiResponse create(const QJsonObject& body);
    ApiResponse list(const QByteArray& rawQuery);
    ApiResponse update(const QString& id, const QJsonObject& body);

    AccountStore& m_accounts;
};

} // namespace server
