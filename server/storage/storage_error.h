#pragma once

// The storage API's error answers. Every refusal goes out as HTTP 400 with the real
// status as a string in the body (what storage clients expect); only server faults use 5xx.

#include "core/api_types.h"

#include <QString>

namespace server {

enum class StorageErrorKind {
    Duplicate,           // "409" ResourceAlreadyExists
    NoSuchKey,           // "404" object missing
    NoSuchBucket,        // "404" bucket missing
    AccessDenied,        // "403" caller or path not allowed
    InvalidKey,          // "400" path refused by normalisation
    EntityTooLarge,      // "413" object over the size limit (of the server or of its bucket)
    NameTooLong,         // "400" a last path segment with no room left for the version suffix
    QuotaExceeded,       // "413" the school's objects would pass its quota (a family's upload: 9/10 of it)
    ShareExceeded,       // "413" a family account's own objects would pass its share
    InsufficientStorage, // "507" the server's disk is below its free-space minimum
    InvalidRequest,      // "400" malformed body or headers
    InvalidMimeType,     // "400" content type that cannot be stored or sent back
    RouteNotFound,       // HTTP 404 for paths this API does not serve
    Internal,            // HTTP 500
};

// Thrown inside the storage API and turned into a response at its entry point.
struct StorageError {
    StorageErrorKind kind;
    QString detail; // the key for InvalidKey, the route for RouteNotFound, else a message override
};

ApiResponse storageErrorResponse(const StorageError& error);

} // namespace server
