#pragma once

// The one error type of the data API. Every failure of parsing, planning, validation,
// access or execution becomes an ApiError; `toResponse` turns it into the status and the
// {code, message, details, hint} body clients key on.

#include "core/api_types.h"

#include <QString>
#include <stdexcept>

namespace server {

enum class ApiErrorKind {
    QueryParse,                // PGRST100
    InvalidBody,               // PGRST102
    UnknownPayloadColumn,      // PGRST204
    UnknownColumn,             // 42703
    UnknownTable,              // PGRST205
    NoRelation,                // PGRST200
    AmbiguousRelation,         // PGRST201
    UnknownFunction,           // PGRST202
    NotSingleObject,           // PGRST116
    UniqueViolation,           // 23505
    NotNullViolation,          // 23502
    CheckViolation,            // 23514
    InvalidDateTime,           // 22007
    InvalidTextRepresentation, // 22P02
    MissingWhere,              // 21000
    RowSecurity,               // 42501, new row violates row-level security policy
    PermissionDenied,          // 42501, permission denied
    Raised,                    // P0001
    ChangedMeanwhile,          // P0001, 409: the row's state changed since the caller saw it
    NoConflictTarget,          // 42P10
    MethodNotAllowed,          // 405
    Internal,                  // 500
};

class ApiError : public std::exception {
public:
    ApiError(ApiErrorKind kind, QString message, QString details = {}, QString hint = {});

    ApiErrorKind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    const QString& details() const { return m_details; }
    const QString& hint() const { return m_hint; }
    const char* what() const noexcept override { return "api error"; }

    int httpStatus() const;
    QString code() const;
    ApiResponse toResponse() const;

    // Shorthands for the messages that appear in several places.
    static ApiError unknownColumn(const QString& table, const QString& column);
    static ApiError unknownPayloadColumn(const QString& table, const QString& column);
    static ApiError rowSecurity(const QString& table);
    static ApiError permissionDenied(const QString& table);
    static ApiError parse(const QString& message, const QString& details = {});
    // "changed meanwhile: <what>": the refusal of every write whose row is no longer as the caller saw it.
    static ApiError changedMeanwhile(const QString& what);

private:
    ApiErrorKind m_kind;
    QString m_message;
    QString m_details;
    QString m_hint;
};

} // namespace server
