#pragma once

// An error of the auth service: HTTP status, machine code and message, rendered in the
// shape the caller asked for (with or without the API-version header).

#include "core/api_types.h"

#include <QJsonObject>
#include <QString>
#include <stdexcept>

namespace server {

class AuthError : public std::runtime_error {
public:
    AuthError(int status, QString code, QString message, QJsonObject extra = {});

    int status() const { return m_status; }
    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }

    // {"code":"<code>","message":…} when `versioned`, else {"code":<status>,"error_code":…,"msg":…}.
    QJsonObject toJson(bool versioned) const;
    // The response, with `x-sb-error-code` and the echoed version header when one was sent.
    ApiResponse toResponse(const QByteArray& apiVersion) const;

    static AuthError invalidCredentials();
    static AuthError weakPassword();
    static AuthError emailExists();
    static AuthError userNotFound();
    static AuthError validation(const QString& message);
    static AuthError overRequestRateLimit();

private:
    int m_status;
    QString m_code;
    QString m_message;
    QJsonObject m_extra;
};

} // namespace server
