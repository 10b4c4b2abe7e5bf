/*
 * Maps each ApiErrorKind to its HTTP status and error code, and builds the JSON body clients read
 * from those and the stored texts. The named constructors hold the message wording used in several
 * places.
 */
#include "rest/api_error.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace server {

ApiError::ApiError(ApiErrorKind kind, QString message, QString details, QString hint)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_details(std::move(details))
    , m_hint(std::move(hint)) {}

// Kinds share statuses: most client-side failures give 400, access failures 403, conflicts 409.
int ApiError::httpStatus() const {
    switch (m_kind) {
    case ApiErrorKind::QueryParse:
    case ApiErrorKind::InvalidBody:
    case ApiErrorKind::UnknownPayloadColumn:
    case ApiErrorKind::UnknownColumn:
    case ApiErrorKind::NoRelation:
    case ApiErrorKind::NotNullViolation:
    case ApiErrorKind::CheckViolation:
    case ApiErrorKind::InvalidDateTime:
    case ApiErrorKind::InvalidTextRepresentation:
    case ApiErrorKind::MissingWhere:
    case ApiErrorKind::Raised:
    case ApiErrorKind::NoConflictTarget:
        return 400;
    // An ambiguous relation answers 300, not a 4xx status.
    case ApiErrorKind::AmbiguousRelation:
        return 300;
    case ApiErrorKind::UnknownTable:
    case ApiErrorKind::UnknownFunction:
        return 404;
    case ApiErrorKind::NotSingleObject:
        return 406;
    case ApiErrorKind::UniqueViolation:
    case ApiErrorKind::ChangedMeanwhile:
        return 409;
    case ApiErrorKind::RowSecurity:
    case ApiErrorKind::PermissionDenied:
        return 403;
    case ApiErrorKind::MethodNotAllowed:
        return 405;
    case ApiErrorKind::Internal:
        return 500;
    }
    // Reached only for a value outside the enumeration, which is then treated as a server failure.
    return 500;
}

// Some codes are shared: RowSecurity and PermissionDenied both give 42501 and differ only by
// message; Raised and ChangedMeanwhile both give P0001 but answer 400 and 409.
QString ApiError::code() const {
    switch (m_kind) {
    case ApiErrorKind::QueryParse:
        return u"PGRST100"_s;
    case ApiErrorKind::InvalidBody:
        return u"PGRST102"_s;
    case ApiErrorKind::UnknownPayloadColumn:
        return u"PGRST204"_s;
    case ApiErrorKind::UnknownColumn:
        return u"42703"_s;
    case ApiErrorKind::UnknownTable:
        return u"PGRST205"_s;
    case ApiErrorKind::NoRelation:
        return u"PGRST200"_s;
    case ApiErrorKind::AmbiguousRelation:
        return u"PGRST201"_s;
    case ApiErrorKind::UnknownFunction:
        return u"PGRST202"_s;
    case ApiErrorKind::NotSingleObject:
        return u"PGRST116"_s;
    case ApiErrorKind::UniqueViolation:
        return u"23505"_s;
    case ApiErrorKind::NotNullViolation:
        return u"23502"_s;
    case ApiErrorKind::CheckViolation:
        return u"23514"_s;
    case ApiErrorKind::InvalidDateTime:
        return u"22007"_s;
    case ApiErrorKind::InvalidTextRepresentation:
        return u"22P02"_s;
    case ApiErrorKind::MissingWhere:
        return u"21000"_s;
    case ApiErrorKind::RowSecurity:
    case ApiErrorKind::PermissionDenied:
        return u"42501"_s;
    case ApiErrorKind::Raised:
    case ApiErrorKind::ChangedMeanwhile:
        return u"P0001"_s;
    case ApiErrorKind::NoConflictTarget:
        return u"42P10"_s;
    case ApiErrorKind::MethodNotAllowed:
        return u"PGRST117"_s;
    case ApiErrorKind::Internal:
        return u"XX000"_s;
    }
    // As in httpStatus, an unlisted value falls back to the internal code.
    return u"XX000"_s;
}

// Details and hint left unset are null QStrings and become JSON null, while an empty but set
// string stays "".
ApiResponse ApiError::toResponse() const {
    const auto orNull = [](const QString& s) {
        return s.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
    };
    // A server failure never tells its cause: whatever the engine said stays in the server's log.
    const bool internal = httpStatus() >= 500;
    return ApiResponse::json(
        httpStatus(), QJsonObject{{u"code"_s, code()},
                                  {u"message"_s, internal ? u"internal error"_s : m_message},
                                  {u"details"_s, internal ? QJsonValue(QJsonValue::Null) : orNull(m_details)},
                                  {u"hint"_s, internal ? QJsonValue(QJsonValue::Null) : orNull(m_hint)}});
}

ApiError ApiError::unknownColumn(const QString& table, const QString& column) {
    return ApiError(ApiErrorKind::UnknownColumn, u"column %1.%2 does not exist"_s.arg(table, column));
}

ApiError ApiError::unknownPayloadColumn(const QString& table, const QString& column) {
    return ApiError(ApiErrorKind::UnknownPayloadColumn,
                    u"Could not find the '%1' column of '%2' in the schema cache"_s.arg(column, table));
}

ApiError ApiError::rowSecurity(const QString& table) {
    return ApiError(ApiErrorKind::RowSecurity,
                    u"new row violates row-level security policy for table \"%1\""_s.arg(table));
}

ApiError ApiError::permissionDenied(const QString& table) {
    return ApiError(ApiErrorKind::PermissionDenied, u"permission denied for table %1"_s.arg(table));
}

ApiError ApiError::changedMeanwhile(const QString& what) {
    return ApiError(ApiErrorKind::ChangedMeanwhile, u"changed meanwhile: "_s + what);
}

// A parse error carries no hint.
ApiError ApiError::parse(const QString& message, const QString& details) {
    return ApiError(ApiErrorKind::QueryParse, message, details);
}

} // namespace server
