/*
 * Builds the auth service's error values and renders each as a JSON body plus headers. The factory
 * functions fix the status, code and message of the common cases, and toResponse picks the body
 * shape from whether a version header value was passed.
 */
#include "auth/auth_error.h"

#include <QJsonArray>

namespace server {

// what() carries the machine code, not the message, so a logged exception shows e.g.
// "invalid_credentials".
AuthError::AuthError(int status, QString code, QString message, QJsonObject extra)
    : std::runtime_error(code.toStdString())
    , m_status(status)
    , m_code(std::move(code))
    , m_message(std::move(message))
    , m_extra(std::move(extra)) {}

QJsonObject AuthError::toJson(bool versioned) const {
    // Starting from m_extra means the standard keys inserted next replace any same-named key in
    // it.
    QJsonObject body = m_extra;
    if (versioned) {
        body.insert(QStringLiteral("code"), m_code);
        body.insert(QStringLiteral("message"), m_message);
    } else {
        // In the unversioned shape "code" is the numeric status, e.g. 404 for userNotFound, and
        // the string code moves to "error_code".
        body.insert(QStringLiteral("code"), m_status);
        body.insert(QStringLiteral("error_code"), m_code);
        body.insert(QStringLiteral("msg"), m_message);
    }
    return body;
}

ApiResponse AuthError::toResponse(const QByteArray& apiVersion) const {
    ApiResponse response = ApiResponse::json(m_status, toJson(!apiVersion.isEmpty()));
    response.headers.append({QByteArrayLiteral("x-sb-error-code"), m_code.toUtf8()});
    if (!apiVersion.isEmpty())
        response.headers.append({QByteArrayLiteral("x-supabase-api-version"), apiVersion});
    return response;
}

AuthError AuthError::invalidCredentials() {
    return {400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials")};
}

AuthError AuthError::weakPassword() {
    // The extra object makes the body carry {"weak_password":{"reasons":["length"]}} beside the
    // standard keys.
    return {422, QStringLiteral("weak_password"), QStringLiteral("Password should be at least 6 characters."),
            QJsonObject{{QStringLiteral("weak_password"),
                         QJsonObject{{QStringLiteral("reasons"), QJsonArray{QStringLiteral("length")}}}}}};
}

AuthError AuthError::emailExists() {
    return {422, QStringLiteral("email_exists"),
            QStringLiteral("A user with this email address has already been registered")};
}

AuthError AuthError::userNotFound() {
    return {404, QStringLiteral("user_not_found"), QStringLiteral("User not found")};
}

AuthError AuthError::overRequestRateLimit() {
    return {429, QStringLiteral("over_request_rate_limit"), QStringLiteral("Request rate limit reached")};
}

AuthError AuthError::validation(const QString& message) {
    return {400, QStringLiteral("validation_failed"), message};
}

} // namespace server
