#pragma once

// Errors raised by the backend client. Every failed call throws one of these;
// callers catch `supabase::Error` and read the HTTP status, the backend's code
// and its message (the wire shapes are described with each service).

#include <QByteArray>
#include <QString>
#include <exception>

namespace supabase {

class Error : public std::exception {
public:
    enum class Kind { Data, Auth, Storage, Functions, Realtime, Network };

    Error(Kind kind, int status, QString code, QString message, QString details = {}, QString hint = {});

    Kind kind() const noexcept { return m_kind; }
    // HTTP status; 0 when no answer arrived (network failures).
    int status() const noexcept { return m_status; }
    // Backend code: "PGRST116", "23505", "invalid_credentials", "NoSuchKey"…; the status as text when absent.
    const QString& code() const noexcept { return m_code; }
    const QString& message() const noexcept { return m_message; }
    const QString& details() const noexcept { return m_details; }
    const QString& hint() const noexcept { return m_hint; }

    const char* what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    int m_status;
    QString m_code;
    QString m_message;
    QString m_details;
    QString m_hint;
    QByteArray m_what;
};

// Data API (/rest/v1): PostgREST error body {code, message, details, hint}.
class PostgrestError : public Error {
public:
    PostgrestError(int status, QString code, QString message, QString details = {}, QString hint = {})
        : Error(Kind::Data, status, std::move(code), std::move(message), std::move(details),
                std::move(hint)) {}
};

// Auth (/auth/v1): error_code in code, msg/message in message.
class AuthError : public Error {
public:
    AuthError(int status, QString code, QString message)
        : Error(Kind::Auth, status, std::move(code), std::move(message)) {}
};

// Storage (/storage/v1): status is the body's statusCode, code its code, message its message.
class StorageError : public Error {
public:
    StorageError(int status, QString code, QString message)
        : Error(Kind::Storage, status, std::move(code), std::move(message)) {}
};

// Functions (/functions/v1): message is the body's "error" text, else the body; details holds the raw body.
class FunctionsError : public Error {
public:
    FunctionsError(int status, QString message, QString body)
        : Error(Kind::Functions, status, QString::number(status), std::move(message), std::move(body)) {}
};

// Realtime channel failures reported to a stream (join refused, channel error, timeout).
class RealtimeError : public Error {
public:
    RealtimeError(QString code, QString message)
        : Error(Kind::Realtime, 0, std::move(code), std::move(message)) {}
};

// No HTTP answer: connection refused, host not found, timeout, TLS failure.
class NetworkError : public Error {
public:
    explicit NetworkError(QString message, QString code = QStringLiteral("network"))
        : Error(Kind::Network, 0, std::move(code), std::move(message)) {}
};

} // namespace supabase
