#pragma once

// Decodes a chunked request body as its bytes arrive, refusing it as soon as the chunks
// announced so far would pass the body limit, so that no more than the limit is ever held.

#include <QByteArray>
#include <QByteArrayView>
#include <utility>

namespace server {

class ChunkedBody {
public:
    enum class Status { NeedMore, Done, TooLarge, Malformed };

    explicit ChunkedBody(qint64 limit = 0)
        : m_limit(limit) {}

    // Consumes bytes from the front of `data`; returns how many were used. Bytes after the
    // final chunk are left unused (they belong to the next request).
    qsizetype feed(QByteArrayView data);
    Status status() const { return m_status; }
    QByteArray takeBody() { return std::exchange(m_body, {}); }

private:
    enum class Phase { Size, Data, DataEnd, Trailer };
    bool takeLine(QByteArrayView data, qsizetype& used, QByteArray& line);
    void sizeLine(const QByteArray& line);

    qint64 m_limit;
    Phase m_phase = Phase::Size;
    Status m_status = Status::NeedMore;
    QByteArray m_line;
    qint64 m_remaining = 0; // of the current chunk's data
    qint64 m_trailerBytes = 0;
    QByteArray m_body;
};

} // namespace server
