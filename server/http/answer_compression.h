#pragma once

// Large answers travel gzip-compressed to clients that say they accept it: a school's lists are
// JSON that shrinks twenty-fold, and the bytes, not the server's time, are what a refresh over a
// school's own line pays for. Small answers go as they are; compressing them costs more than it saves.

#include "core/api_types.h"

#include <QByteArray>

namespace server {

// Answers with fewer bytes than this are never compressed.
inline constexpr qsizetype kCompressFromBytes = 32 * 1024;

// Whether an Accept-Encoding value admits gzip (a listed "gzip" or "*" whose q is not 0).
bool acceptsGzip(const QByteArray& acceptEncoding);

// Compresses a successful answer's body in place when `request` accepts gzip and the body is large
// enough, adding Content-Encoding and Vary. A HEAD answer, an error or an already encoded body is
// left alone.
void compressForClient(ApiResponse& response, const ApiRequest& request);

// The gzip stream of `data` (fast level): what compressForClient sends.
QByteArray gzip(const QByteArray& data);

} // namespace server
