/*
 * Maps each StorageErrorKind to a JSON answer with statusCode, code, error and message. Refusals
 * go out as HTTP 400 carrying their real status as a string, and RouteNotFound uses a real 404.
 * Internal falls through to the shared 500, and so would any kind the switch does not return for.
 */
#include "storage/storage_error.h"

#include "storage/object_store.h"

#include <QJsonObject>

namespace server {

namespace {

ApiResponse body(int httpStatus, const char* statusCode, const char* code, const QString& error,
                 const QString& message) {
    return ApiResponse::json(httpStatus,
                             QJsonObject{{QStringLiteral("statusCode"), QLatin1String(statusCode)},
                                         {QStringLiteral("code"), QLatin1String(code)},
                                         {QStringLiteral("error"), error},
                                         {QStringLiteral("message"), message}});
}

} // namespace

ApiResponse storageErrorResponse(const StorageError& e) {
    // For InvalidRequest and InvalidMimeType, a detail that is set replaces the default message,
    // so unpackUpload's "Malformed multipart body" reaches the client as it is.
    const auto orDefault = [&](const char* fallback) {
        return e.detail.isEmpty() ? QString::fromLatin1(fallback) : e.detail;
    };
    switch (e.kind) {
    case StorageErrorKind::Duplicate:
        // The body says "409" while the HTTP status stays 400, as for every refusal below.
        return body(400, "409", "ResourceAlreadyExists", QStringLiteral("Duplicate"),
                    QStringLiteral("The resource already exists"));
    case StorageErrorKind::NoSuchKey:
        return body(400, "404", "NoSuchKey", QStringLiteral("not_found"), QStringLiteral("Object not found"));
    case StorageErrorKind::NoSuchBucket:
        return body(400, "404", "NoSuchBucket", QStringLiteral("Bucket not found"),
                    QStringLiteral("Bucket not found"));
    case StorageErrorKind::AccessDenied:
        return body(400, "403", "AccessDenied", QStringLiteral("Unauthorized"),
                    QStringLiteral("new row violates row-level security policy"));
    case StorageErrorKind::InvalidKey:
        // The detail here is the raw path from the request, echoed after "Invalid key: ".
        return body(400, "400", "InvalidKey", QStringLiteral("InvalidKey"),
                    QStringLiteral("Invalid key: ") + e.detail);
    case StorageErrorKind::EntityTooLarge:
        return body(400, "413", "EntityTooLarge", QStringLiteral("Payload too large"),
                    QStringLiteral("The object exceeded the maximum allowed size"));
    case StorageErrorKind::NameTooLong:
        // NameTooLong shares InvalidKey's codes so clients treat it as a refused key. Its message
        // states the limit, 220 bytes with kMaxNameBytes at 255 - 35.
        return body(400, "400", "InvalidKey", QStringLiteral("InvalidKey"),
                    QStringLiteral("Object name too long: at most %1 bytes after the last '/'")
                        .arg(ObjectStore::kMaxNameBytes));
    case StorageErrorKind::QuotaExceeded:
        return body(400, "413", "QuotaExceeded", QStringLiteral("Quota exceeded"),
                    QStringLiteral("The school's stored files have reached their quota"));
    case StorageErrorKind::ShareExceeded:
        return body(
            400, "413", "ShareExceeded", QStringLiteral("Share exceeded"),
            QStringLiteral("This account's stored files have reached their share of the school's space"));
    case StorageErrorKind::InsufficientStorage:
        return body(
            400, "507", "InsufficientStorage", QStringLiteral("Insufficient storage"),
            QStringLiteral("The server's disk is nearly full: uploads are refused until space is freed"));
    case StorageErrorKind::InvalidRequest:
        return body(400, "400", "InvalidRequest", QStringLiteral("Bad Request"),
                    orDefault("Invalid request"));
    case StorageErrorKind::InvalidMimeType:
        return body(400, "400", "InvalidMimeType", QStringLiteral("invalid_mime_type"),
                    orDefault("Invalid Content-Type header"));
    case StorageErrorKind::RouteNotFound:
        // The detail is the method and path that handle joined, for example
        // "DELETE:/object/avatars/a.jpg".
        return body(404, "404", "NotFound", QStringLiteral("Not Found"),
                    QStringLiteral("Route %1 not found").arg(e.detail));
    case StorageErrorKind::Internal:
        // Internal leaves the switch for the 500 below, which shows no detail whatever caused it.
        break;
    }
    return body(500, "500", "InternalError", QStringLiteral("Internal Server Error"),
                QStringLiteral("Internal Server Error"));
}

} // namespace server
