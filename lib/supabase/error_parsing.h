#pragma once

// Turns a failed answer of each service into its error kind. Each service has
// its own body shape; a body that is not JSON becomes the message, with the
// HTTP status as the code.

#include "supabase/prepared_request.h"
#include "supabase/supabase_error.h"

#include <QByteArray>

namespace supabase {

// {"code","message","details","hint"}
PostgrestError postgrestErrorFrom(int status, const QByteArray& body);

// The data API refuses an expired token with 401 PGRST303 (older servers: PGRST301 "JWT expired").
bool dataCallRejectedAsExpired(const HttpResponse& response);

// {"code":"x","message"} with the API-version header, {"code":400,"error_code","msg"} without it,
// or {"error","error_description"}.
AuthError authErrorFrom(int status, const QByteArray& body);

// HTTP 400 with the real status as a string: {"statusCode":"404","code","error","message"}.
StorageError storageErrorFrom(int status, const QByteArray& body);

// Message is the body's "error" text when present, else the body; details keep the raw body.
FunctionsError functionsErrorFrom(int status, const QByteArray& body);

} // namespace supabase
