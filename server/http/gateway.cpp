/*
 * Implements the Gateway: it maps a request path to its service, checks the apikey and turns a
 * verified token into a Caller. Every token check goes through JwtCodec::verify. callerFor
 * verifies the bearer token, or the apikey when there is none, and on failure builds a refusal
 * shaped for the service asked, through one of the three refusal builders below.
 */
#include "http/gateway.h"

#include <QJsonObject>

namespace server {

namespace {

// A 401 with code, message, details and hint, plus a WWW-Authenticate header carrying the same
// message. The cases are tested in order: unknown role, expired (the only PGRST303), a wrong part
// count, then any other failure reported as a cryptographic one. Example: a check reporting 2
// parts gives "Expected 3 parts in JWT; got 2".
ApiResponse restRefusal(const JwtCheck& check, bool unknownRole) {
    QString code = QStringLiteral("PGRST301");
    QString message;
    if (unknownRole) {
        message = QStringLiteral("JWT claims validation or parsing failed: unknown role");
    } else if (check.status == JwtCheck::Status::Expired) {
        code = QStringLiteral("PGRST303");
        message = QStringLiteral("JWT expired");
    } else if (check.parts != 3) {
        message = QStringLiteral("Expected 3 parts in JWT; got %1").arg(check.parts);
    } else {
        message = QStringLiteral("JWT cryptographic operation failed");
    }
    ApiResponse response = ApiResponse::json(401, QJsonObject{{QStringLiteral("code"), code},
                                                              {QStringLiteral("message"), message},
                                                              {QStringLiteral("details"), QJsonValue::Null},
                                                              {QStringLiteral("hint"), QJsonValue::Null}});
    response.headers.append(
        {QByteArrayLiteral("www-authenticate"),
         QByteArrayLiteral("Bearer error=\"invalid_token\", error_description=\"") + message.toUtf8() + '"'});
    return response;
}

// Answers 400 rather than 401, with statusCode as the string "400"; "jwt malformed" stands when
// none of the later cases matches.
ApiResponse storageRefusal(const JwtCheck& check, bool unknownRole) {
    QString message = QStringLiteral("jwt malformed");
    if (unknownRole)
        message = QStringLiteral("jwt role invalid");
    else if (check.status == JwtCheck::Status::Expired)
        message = QStringLiteral("jwt expired");
    else if (check.status == JwtCheck::Status::BadSignature)
        message = QStringLiteral("invalid signature");
    return ApiResponse::json(400, QJsonObject{{QStringLiteral("statusCode"), QStringLiteral("400")},
                                              {QStringLiteral("code"), QStringLiteral("InvalidJWT")},
                                              {QStringLiteral("error"), QStringLiteral("InvalidJWT")},
                                              {QStringLiteral("message"), message}});
}

// One fixed body, whatever the failure.
ApiResponse functionsRefusal() {
    return ApiResponse::json(401, QJsonObject{{QStringLiteral("error"), QStringLiteral("Invalid JWT")}});
}

} // namespace

Gateway::Gateway(const JwtCodec& jwt)
    : m_jwt(jwt) {}

// Each prefix includes its trailing slash, so "/rest/v1" alone is Unknown; "/health" must match
// exactly.
Service Gateway::serviceOf(const QString& path) {
    if (path.startsWith(QLatin1String("/rest/v1/"))) return Service::Rest;
    if (path.startsWith(QLatin1String("/auth/v1/"))) return Service::Auth;
    if (path.startsWith(QLatin1String("/storage/v1/"))) return Service::Storage;
    if (path.startsWith(QLatin1String("/functions/v1/"))) return Service::Functions;
    if (path == QLatin1String("/health")) return Service::Health;
    return Service::Unknown;
}

// Returns the prefix serviceOf tests for each service, and an empty string for Unknown.
QString Gateway::servicePrefix(Service service) {
    switch (service) {
    case Service::Rest:
        return QStringLiteral("/rest/v1/");
    case Service::Auth:
        return QStringLiteral("/auth/v1/");
    case Service::Storage:
        return QStringLiteral("/storage/v1/");
    case Service::Functions:
        return QStringLiteral("/functions/v1/");
    case Service::Health:
        return QStringLiteral("/health");
    case Service::Unknown:
        break;
    }
    return {};
}

// Besides verifying, the key must carry the anon or service_role role, so a valid user token with
// role authenticated is refused as an API key.
std::optional<ApiResponse> Gateway::checkApiKey(const QByteArray& apiKey) const {
    if (apiKey.isEmpty())
        return ApiResponse::json(
            401, QJsonObject{{QStringLiteral("message"), QStringLiteral("No API key found in request")},
                             {QStringLiteral("hint"),
                              QStringLiteral("No `apikey` request header or url param was found.")}});
    const JwtCheck check = m_jwt.verify(apiKey);
    const QString role = check.claims.value(QStringLiteral("role")).toString();
    if (check.ok() && (role == QLatin1String("anon") || role == QLatin1String("service_role")))
        return std::nullopt;
    return ApiResponse::json(
        401, QJsonObject{{QStringLiteral("message"), QStringLiteral("Invalid API key")},
                         {QStringLiteral("hint"),
                          QStringLiteral("Double check your Supabase `anon` or `service_role` API key.")}});
}

std::variant<Caller, ApiResponse> Gateway::callerFor(Service service, const QByteArray& bearer,
                                                     const QByteArray& apiKey) const {
    // The apikey stands in only when no bearer was sent; a bearer that fails is not retried with
    // the apikey.
    const JwtCheck check = m_jwt.verify(bearer.isEmpty() ? apiKey : bearer);
    std::optional<Caller> caller;
    if (check.ok()) {
        caller = callerFromClaims(check.claims);
        if (caller) return *caller;
    }
    // A verified token reaching this point was refused by callerFromClaims, either for an unknown
    // role or for an authenticated one without sub; both are reported as an unknown role.
    const bool unknownRole = check.ok();
    switch (service) {
    case Service::Storage:
        return storageRefusal(check, unknownRole);
    case Service::Functions:
        return functionsRefusal();
    default:
        return restRefusal(check, unknownRole);
    }
}

QByteArray Gateway::bearerToken(const QByteArray& authorization) {
    const QByteArray value = authorization.trimmed();
    // The scheme is matched case-insensitively. Example: "Bearer  abc " gives "abc", while
    // "Bearer" alone or "Basic xyz" gives an empty token.
    if (value.size() < 7 || value.left(7).toLower() != "bearer ") return {};
    return value.mid(7).trimmed();
}

// Only authenticated callers get a user id, email and session id. A missing email or session_id
// leaves those fields empty, but a missing sub refuses the caller.
std::optional<Caller> Gateway::callerFromClaims(const QJsonObject& claims) {
    const QString role = claims.value(QStringLiteral("role")).toString();
    Caller caller;
    if (role == QLatin1String("anon")) {
        caller.role = Caller::Role::Anon;
    } else if (role == QLatin1String("service_role")) {
        caller.role = Caller::Role::Service;
    } else if (role == QLatin1String("authenticated")) {
        caller.role = Caller::Role::Authenticated;
        caller.userId = claims.value(QStringLiteral("sub")).toString();
        caller.email = claims.value(QStringLiteral("email")).toString();
        caller.sessionId = claims.value(QStringLiteral("session_id")).toString();
        if (caller.userId.isEmpty()) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return caller;
}

} // namespace server
