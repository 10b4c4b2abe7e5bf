#pragma once

// A refusal or failure of a server function: the HTTP status and the text clients show,
// answered as {"error":"<message>"} (the shape the functions client reads its message from).

#include "core/api_types.h"

#include <QString>
#include <stdexcept>

namespace server {

class FunctionError : public std::runtime_error {
public:
    FunctionError(int status, QString message)
        : std::runtime_error("function error")
        , m_status(status)
        , m_message(std::move(message)) {}

    // A request field that is missing or holds a value the function does not take.
    static FunctionError invalidField(const QString& field) {
        return FunctionError(400, QStringLiteral("richiesta non valida: ") + field);
    }

    int status() const { return m_status; }
    const QString& message() const { return m_message; }

    ApiResponse toResponse() const {
        return ApiResponse::json(m_status, QJsonObject{{QStringLiteral("error"), m_message}});
    }

private:
    int m_status;
    QString m_message;
};

} // namespace server
