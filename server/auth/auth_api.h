#pragma once

// The auth service below "/auth/v1": password and refresh-token grants, the current
// user, sign-out, and the administrators' user API (service role only). The gateway has
// checked the apikey; this class reads the Bearer token itself because each endpoint
// treats it differently.

#include "auth/account_store.h"
#include "auth/admin_users_api.h"
#include "auth/jwt_codec.h"
#include "core/api_types.h"

#include <functional>

namespace server {

struct AuthSettings {
    int accessTokenLifetimeSecs = 3600;
};

class AuthApi {
public:
    using EmailChangedHook = std::function<void(const QString& userId, const QString& email)>;

    AuthApi(AccountStore& accounts, const JwtCodec& jwt, AuthSettings settings = {});

    // request.path is below "/auth/v1/", e.g. "token" or "admin/users/<id>".
    ApiResponse handle(const ApiRequest& request);

    // Called (inside the same transaction) after a user changed their own e-mail, so the
    // profile follows.
    void setEmailChangedHook(EmailChangedHook hook) { m_emailChanged = std::move(hook); }

    // A signed-in session for `account`: access token, refresh token and the user object.
    QJsonObject issueSession(const Account& account, const IssuedSession& session);

    const AuthSettings& settings() const { return m_settings; }

private:
    struct UserToken {
        Account account;
        QString sessionId;
        QJsonObject claims;
    };

    ApiResponse passwordGrant(const QJsonObject& body);
    ApiResponse refreshGrant(const QJsonObject& body);
    ApiResponse getUser(const ApiRequest& request);
    ApiResponse updateUser(const ApiRequest& request, const QJsonObject& body);
    ApiResponse logout(const ApiRequest& request);

    UserToken requireUser(const ApiRequest& request, bool requireSession);
    QJsonObject verifiedClaims(const ApiRequest& request);

    AccountStore& m_accounts;
    const JwtCodec& m_jwt;
    AuthSettings m_settings;
    EmailChangedHook m_emailChanged;
    AdminUsersApi m_admin;
};

} // namespace server
