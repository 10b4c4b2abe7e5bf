#pragma once

// Large answers travel gzip-compressed to clients that say they accept it: a school's lists are
// JSON that shrinks twenty-fold, and the bytes, not the server's time, are what a refresh over a
// school's own line pays for. Small answers go as they are; compressing them costs more than it saves.

#include "core/api_types.h"

#include <QByteArray>
#include <memory>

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

// Whether an answer to `request` with `headers` and this status may be compressed, its size aside.
bool mayCompress(const ApiRequest& request, int status, const HeaderList& headers);

// The same stream made piece by piece, for an answer written as it is produced.
class GzipStream {
public:
    GzipStream();
    ~GzipStream();
    GzipStream(const GzipStream&) = delete;
    GzipStream& operator=(const GzipStream&) = delete;

    // The compressed bytes `piece` yields now (often none); `last` ends the stream.
    QByteArray feed(QByteArrayView piece, bool last = false);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace server
