/*
 * Serves the user-facing auth endpoints: the password and refresh-token grants, reading and
 * updating the caller's own account, logout, and the admin routes, which it passes to
 * AdminUsersApi after checking for a service-role token. handle() parses the body, runs most
 * routes inside one database transaction and maps any AuthError to a response, echoing the API
 * version header either way. Access tokens are built by issueSession and signed with the JwtCodec.
 * Incoming bearer tokens pass through verifiedClaims and then requireUser, which also checks that
 * the user exists and, if asked, that the session is still active.
 */
#include "auth/auth_api.h"

#include "auth/auth_error.h"
#include "auth/user_json.h"
#include "http/gateway.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace server {

namespace {

QJsonObject parseBody(const QByteArray& body) {
    // An empty or whitespace-only body is allowed and reads as an empty object; valid JSON that is
    // not an object, such as an array, is rejected like a parse error.
    if (body.trimmed().isEmpty()) return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw AuthError(400, QStringLiteral("bad_json"),
                        QStringLiteral("Could not parse request body as JSON"));
    return document.object();
}

QString queryValue(const QByteArray& rawQuery, const QString& name) {
    // QUrlQuery does not decode '+' as a space, so it is replaced first; "a+b%2B" then yields "a
    // b+", because the encoded plus survives as a literal plus.
    QByteArray plusDecoded = rawQuery;
    plusDecoded.replace('+', ' ');
    return QUrlQuery(QString::fromLatin1(plusDecoded)).queryItemValue(name, QUrl::FullyDecoded);
}

AuthError badJwt(const QString& detail) {
    return {403, QStringLiteral("bad_jwt"),
            QStringLiteral("invalid JWT: unable to parse or verify signature, ") + detail};
}

AuthError noAuthorization() {
    return {401, QStringLiteral("no_authorization"),
            QStringLiteral("This endpoint requires a valid Bearer token")};
}

} // namespace

AuthApi::AuthApi(AccountStore& accounts, const JwtCodec& jwt, AuthSettings settings)
    : m_accounts(accounts)
    , m_jwt(jwt)
    , m_settings(settings)
    , m_admin(accounts) {}

ApiResponse AuthApi::handle(const ApiRequest& request) {
    const QByteArray apiVersion = request.header("x-supabase-api-version");
    try {
        const QJsonObject body = parseBody(request.body);
        ApiResponse response;
        const QString& path = request.path;
        // The grant type is read only for POST on "token"; for every other route it stays empty,
        // so the refresh branch cannot be taken by accident.
        const QString grant = path == QLatin1String("token") && request.method == "POST"
                                  ? queryValue(request.rawQuery, QStringLiteral("grant_type"))
                                  : QString();
        if (grant == QLatin1String("refresh_token")) {
            // Not wrapped: a refused reuse ends the session, and that must stick.
            response = refreshGrant(body);
        } else
            m_accounts.database().transaction([&] {
                if (path == QLatin1String("token") && request.method == "POST") {
                    if (grant == QLatin1String("password"))
                        response = passwordGrant(body);
                    else
                        throw AuthError(400, QStringLiteral("unsupported_grant_type"),
                                        QStringLiteral("unsupported_grant_type"));
                } else if (path == QLatin1String("user") && request.method == "GET") {
                    response = getUser(request);
                } else if (path == QLatin1String("user") && request.method == "PUT") {
                    response = updateUser(request, body);
                } else if (path == QLatin1String("logout") && request.method == "POST") {
                    response = logout(request);
                } else if (path.startsWith(QLatin1String("admin/"))) {
                    const QJsonObject claims = verifiedClaims(request);
                    if (claims.value(QStringLiteral("role")).toString() != QLatin1String("service_role"))
                        throw AuthError(403, QStringLiteral("not_admin"), QStringLiteral("User not allowed"));
                    // mid(6) drops the six characters of "admin/", leaving e.g. "users/<id>" for
                    // AdminUsersApi.
                    response = m_admin.handle(request.method, path.mid(6), request.rawQuery, body);
                } else {
                    throw AuthError(404, QStringLiteral("not_found"), QStringLiteral("Not Found"));
                }
            });
        // The version header is echoed on success here and passed to toResponse on the error path,
        // so both kinds of response carry it.
        if (!apiVersion.isEmpty())
            response.headers.append({QByteArrayLiteral("x-supabase-api-version"), apiVersion});
        return response;
    } catch (const AuthError& error) {
        return error.toResponse(apiVersion);
    }
}

QJsonObject AuthApi::issueSession(const Account& account, const IssuedSession& session) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Example: issued at 1000 with a 3600-second lifetime, the token's exp and the returned
    // expires_at are both 4600.
    const qint64 expiresAt = now + m_settings.accessTokenLifetimeSecs;
    const QJsonObject user = userJson(account);
    const QJsonObject claims{
        {QStringLiteral("iss"), QStringLiteral("pimbrook/auth/v1")},
        {QStringLiteral("sub"), account.id},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("exp"), expiresAt},
        {QStringLiteral("iat"), now},
        {QStringLiteral("email"), account.email},
        {QStringLiteral("phone"), QString()},
        {QStringLiteral("app_metadata"), user.value(QStringLiteral("app_metadata"))},
        {QStringLiteral("user_metadata"), account.userMetadata},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("aal"), QStringLiteral("aal1")},
        {QStringLiteral("amr"), QJsonArray{QJsonObject{{QStringLiteral("method"), QStringLiteral("password")},
                                                       {QStringLiteral("timestamp"), now}}}},
        {QStringLiteral("session_id"), session.sessionId},
        {QStringLiteral("is_anonymous"), false},
    };
    return QJsonObject{
        {QStringLiteral("access_token"), m_jwt.sign(claims)},
        {QStringLiteral("token_type"), QStringLiteral("bearer")},
        {QStringLiteral("expires_in"), m_settings.accessTokenLifetimeSecs},
        {QStringLiteral("expires_at"), expiresAt},
        {QStringLiteral("refresh_token"), session.refreshToken},
        {QStringLiteral("user"), user},
    };
}

ApiResponse AuthApi::passwordGrant(const QJsonObject& body) {
    const QString email = body.value(QStringLiteral("email")).toString();
    const QString password = body.value(QStringLiteral("password")).toString();
    // An empty email or password gets the same error as a wrong one, so the response does not show
    // which field was at fault.
    if (email.trimmed().isEmpty() || password.isEmpty()) throw AuthError::invalidCredentials();
    auto account = m_accounts.checkCredentials(email, password);
    if (!account) throw AuthError::invalidCredentials();
    // Checked only after the password matched, so only someone who knows the password learns that
    // the account is unconfirmed.
    if (!account->isConfirmed())
        throw AuthError(400, QStringLiteral("email_not_confirmed"), QStringLiteral("Email not confirmed"));
    m_accounts.recordSignIn(account->id);
    const IssuedSession session = m_accounts.startSession(account->id);
    // The account is read again so that the returned user and claims include the sign-in just
    // recorded.
    return ApiResponse::json(200, issueSession(*m_accounts.findById(account->id), session));
}

ApiResponse AuthApi::refreshGrant(const QJsonObject& body) {
    const QString token = body.value(QStringLiteral("refresh_token")).toString();
    // A missing token uses the same code as an unknown one from rotateRefreshToken.
    if (token.isEmpty())
        throw AuthError(400, QStringLiteral("refresh_token_not_found"),
                        QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    const auto [account, session] = m_accounts.rotateRefreshToken(token);
    return ApiResponse::json(200, issueSession(account, session));
}

QJsonObject AuthApi::verifiedClaims(const ApiRequest& request) {
    const QByteArray token = Gateway::bearerToken(request.header("authorization"));
    // No bearer token is a 401, while a token that is present but fails verification is a 403.
    if (token.isEmpty()) throw noAuthorization();
    const JwtCheck check = m_jwt.verify(token);
    switch (check.status) {
    case JwtCheck::Status::Valid:
        return check.claims;
    case JwtCheck::Status::Expired:
        // A token of a session ended before its expiry is refused as the session's end.
        if (m_jwt.isSessionEnded(check.claims.value(QStringLiteral("session_id")).toString()))
            throw AuthError(403, QStringLiteral("session_not_found"),
                            QStringLiteral("Session from session_id claim in JWT does not exist"));
        throw badJwt(QStringLiteral("token has invalid claims: token is expired"));
    case JwtCheck::Status::BadSignature:
        throw badJwt(QStringLiteral("signature is invalid"));
    case JwtCheck::Status::Malformed:
        // Falls through to the throw after the switch, which also covers any status not listed
        // here.
        break;
    }
    throw badJwt(QStringLiteral("token is malformed"));
}

AuthApi::UserToken AuthApi::requireUser(const ApiRequest& request, bool requireSession) {
    const QJsonObject claims = verifiedClaims(request);
    const QString userId = claims.value(QStringLiteral("sub")).toString();
    // Only tokens with role "authenticated" pass, so a service-role token cannot act as a user on
    // these endpoints.
    if (userId.isEmpty() || claims.value(QStringLiteral("role")).toString() != QLatin1String("authenticated"))
        throw AuthError(403, QStringLiteral("bad_jwt"), QStringLiteral("invalid claim: missing sub claim"));
    const QString sessionId = claims.value(QStringLiteral("session_id")).toString();
    // The session check is optional: logout passes false, so it still proceeds when the token's
    // session is no longer active.
    if (requireSession && (sessionId.isEmpty() || !m_accounts.isSessionActive(sessionId)))
        throw AuthError(403, QStringLiteral("session_not_found"),
                        QStringLiteral("Session from session_id claim in JWT does not exist"));
    auto account = m_accounts.findById(userId);
    if (!account)
        throw AuthError(403, QStringLiteral("user_not_found"),
                        QStringLiteral("User from sub claim in JWT does not exist"));
    return UserToken{*account, sessionId, claims};
}

ApiResponse AuthApi::getUser(const ApiRequest& request) {
    return ApiResponse::json(200, userJson(requireUser(request, true).account));
}

ApiResponse AuthApi::updateUser(const ApiRequest& request, const QJsonObject& body) {
    const UserToken user = requireUser(request, true);
    const QString& id = user.account.id;
    const QJsonValue password = body.value(QStringLiteral("password"));
    const QJsonValue email = body.value(QStringLiteral("email"));
    const QJsonValue data = body.value(QStringLiteral("data"));

    // Password, then email, then metadata: each step writes on its own, and a failing later step
    // is undone with the rest by the surrounding transaction. A non-string password or email is
    // ignored rather than rejected.
    if (password.isString()) {
        const QString text = password.toString();
        if (text.size() < AccountStore::kMinPasswordLength) throw AuthError::weakPassword();
        // The new password is checked against the stored hash so that an unchanged password is
        // refused with 422 rather than ending the other sessions for nothing.
        if (m_accounts.passwordMatches(id, text))
            throw AuthError(422, QStringLiteral("same_password"),
                            QStringLiteral("New password should be different from the old password."));
        // Passing the caller's session keeps it alive while the account's other sessions end, per
        // AccountStore's contract.
        m_accounts.setPassword(id, text, user.sessionId);
    }
    if (email.isString() && AccountStore::normalizeEmail(email.toString()) != user.account.email) {
        const Account changed = m_accounts.setEmail(id, email.toString(), true, user.sessionId);
        // The listener gets the stored, normalized email, not the raw text from the body.
        if (m_emailChanged) m_emailChanged(id, changed.email);
    }
    if (data.isObject()) m_accounts.mergeUserMetadata(id, data.toObject());
    return ApiResponse::json(200, userJson(*m_accounts.findById(id)));
}

ApiResponse AuthApi::logout(const ApiRequest& request) {
    const QString scopeText = queryValue(request.rawQuery, QStringLiteral("scope"));
    // No scope means global; "local" and "others" are the only other choices, and any other text
    // is a validation error.
    LogoutScope scope = LogoutScope::Global;
    if (scopeText == QLatin1String("local"))
        scope = LogoutScope::Local;
    else if (scopeText == QLatin1String("others"))
        scope = LogoutScope::Others;
    else if (!scopeText.isEmpty() && scopeText != QLatin1String("global"))
        throw AuthError::validation(QStringLiteral("Unsupported logout scope \"%1\"").arg(scopeText));
    // The scope is checked before the token, so an unsupported scope is reported even when
    // authorization would also fail.
    const UserToken user = requireUser(request, false);
    m_accounts.endSessions(user.account.id, user.sessionId, scope);
    return ApiResponse::empty(204);
}

} // namespace server
