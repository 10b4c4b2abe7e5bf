/*
 * Implements the gzip answers the header describes. acceptsGzip reads Accept-Encoding, mayCompress
 * adds the method, status and existing-encoding checks, and compressForClient applies both plus
 * the size threshold before replacing the body with gzip()'s output. GzipStream keeps one zlib
 * deflate stream alive across feed() calls for bodies written as they are produced. Both paths use
 * the same gzip framing and the fast level.
 */
#include "http/answer_compression.h"

#include <stdexcept>
#include <zlib.h>

namespace server {

// Examples: "br, gzip;q=0" gives false; "gzip;q=0, *;q=0.5" gives true, because the * item is
// accepted after gzip was refused; "gzip;q=abc" is refused since its q does not parse; a gzip item
// with no q is accepted.
bool acceptsGzip(const QByteArray& acceptEncoding) {
    for (const QByteArray& item : acceptEncoding.split(',')) {
        const QList<QByteArray> parts = item.split(';');
        const QByteArray coding = parts.first().trimmed().toLower();
        if (coding != "gzip" && coding != "*") continue;
        bool refused = false;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QByteArray parameter = parts.at(i).trimmed().toLower();
            if (!parameter.startsWith("q=")) continue;
            bool ok = false;
            const double q = parameter.mid(2).toDouble(&ok);
            // If an item repeats q, the last one decides.
            refused = !ok || q <= 0.0;
        }
        if (!refused) return true;
    }
    return false;
}

QByteArray gzip(const QByteArray& data) {
    z_stream stream{};
    // 15 window bits + 16: a gzip header and trailer rather than zlib's.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzip: deflateInit2 failed");
    QByteArray out;
    // deflateBound gives a size that one Z_FINISH call always fits, so a single deflate call
    // compresses the whole input; the unused tail is cut off below.
    out.resize(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const auto written = static_cast<qsizetype>(stream.total_out);
    // The zlib state is freed before the result is checked, so a failed call does not keep it.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("gzip: deflate did not finish");
    out.truncate(written);
    return out;
}

bool mayCompress(const ApiRequest& request, int status, const HeaderList& headers) {
    // Only 2xx answers qualify: a 206 may be compressed, while a 304 or 404 may not.
    if (request.method == "HEAD" || status < 200 || status >= 300) return false;
    if (!acceptsGzip(request.header("accept-encoding"))) return false;
    for (const auto& [name, value] : headers)
        if (name.toLower() == "content-encoding") return false;
    return true;
}

void compressForClient(ApiResponse& response, const ApiRequest& request) {
    // Example: a 32767-byte body goes out as it is, while a 32768-byte one is compressed; a
    // streamed answer is never touched here.
    if (response.stream || response.body.size() < kCompressFromBytes) return;
    if (!mayCompress(request, response.status, response.headers)) return;
    response.body = gzip(response.body);
    response.headers.append({QByteArrayLiteral("content-encoding"), QByteArrayLiteral("gzip")});
    // Vary tells caches that the body depends on Accept-Encoding.
    response.headers.append({QByteArrayLiteral("vary"), QByteArrayLiteral("accept-encoding")});
}

// Kept behind a pointer so that zlib types stay out of the header; ended refuses any feed after
// the last piece.
struct GzipStream::State {
    z_stream z{};
    bool ended = false;
};

GzipStream::GzipStream()
    : d(std::make_unique<State>()) {
    if (deflateInit2(&d->z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzip: deflateInit2 failed");
}

GzipStream::~GzipStream() {
    deflateEnd(&d->z);
}

QByteArray GzipStream::feed(QByteArrayView piece, bool last) {
    if (d->ended) throw std::runtime_error("gzip: stream already ended");
    QByteArray out;
    d->z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    d->z.avail_in = static_cast<uInt>(piece.size());
    // Without last, Z_NO_FLUSH lets zlib hold input back, so feeding a few bytes usually returns
    // nothing; they come out with later pieces.
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    char buffer[64 * 1024];
    int result = Z_OK;
    do {
        d->z.next_out = reinterpret_cast<Bytef*>(buffer);
        d->z.avail_out = sizeof buffer;
        result = deflate(&d->z, flush);
        if (result == Z_STREAM_ERROR) throw std::runtime_error("gzip: deflate failed");
        out.append(buffer, qsizetype(sizeof buffer - d->z.avail_out));
    } while (d->z.avail_out == 0 || (last && result != Z_STREAM_END));
    d->ended = last;
    return out;
}

} // namespace server
