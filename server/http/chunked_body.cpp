/*
 * Implements ChunkedBody's incremental decoder as a state machine. feed() loops over the given
 * bytes, switching by phase between size lines, chunk data, the CRLF after each chunk, and the
 * trailer. takeLine() gathers a line across calls in m_line, and sizeLine() turns a size line into
 * the next phase or a final status. Once the status leaves NeedMore, feed consumes nothing more.
 */
#include "http/chunked_body.h"

namespace server {

namespace {

// Chunk-size lines and trailers are tiny in practice; these bound what a client can make us keep.
constexpr qsizetype kMaxLineBytes = 4096;
constexpr qint64 kMaxTrailerBytes = 16 * 1024;

// -1 marks any byte that is not a hex digit, which sizeLine treats as malformed.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// True only for a complete line ending in CRLF, handed back without those two bytes. A partial
// line stays in m_line with all of data consumed, and a line ending in a bare LF is malformed.
bool ChunkedBody::takeLine(QByteArrayView data, qsizetype& used, QByteArray& line) {
    const qsizetype end = data.indexOf('\n', used);
    const qsizetype stop = end < 0 ? data.size() : end + 1;
    m_line.append(data.sliced(used, stop - used));
    used = stop;
    // Checked before the line end is looked for, so a line past 4096 bytes fails even while it is
    // still incomplete.
    if (m_line.size() > kMaxLineBytes) {
        m_status = Status::Malformed;
        return false;
    }
    if (end < 0) return false;
    if (!m_line.endsWith("\r\n")) {
        m_status = Status::Malformed;
        return false;
    }
    line = std::exchange(m_line, {});
    line.chop(2);
    return true;
}

void ChunkedBody::sizeLine(const QByteArray& line) {
    // Extensions after ';' carry nothing this server uses.
    const QByteArray digits = line.left(line.indexOf(';') < 0 ? line.size() : line.indexOf(';')).trimmed();
    // With at most 15 hex digits the size stays below 2^60, so size * 16 + value never overflows
    // qint64.
    if (digits.isEmpty() || digits.size() > 15) {
        m_status = Status::Malformed;
        return;
    }
    qint64 size = 0;
    for (char c : digits) {
        const int value = hexValue(c);
        if (value < 0) {
            m_status = Status::Malformed;
            return;
        }
        size = size * 16 + value;
    }
    // Size zero marks the last chunk; only trailer lines follow, ended by an empty line.
    if (size == 0) {
        m_phase = Phase::Trailer;
        return;
    }
    // Counts all data so far plus this chunk before any of it arrives. With a limit of 100, chunks
    // of 60 and 50 fail at the second size line; the default limit of 0 refuses any non-empty
    // chunk.
    if (m_body.size() + size > m_limit) {
        m_status = Status::TooLarge;
        return;
    }
    m_body.reserve(m_body.size() + size);
    m_remaining = size;
    m_phase = Phase::Data;
}

qsizetype ChunkedBody::feed(QByteArrayView data) {
    qsizetype used = 0;
    while (m_status == Status::NeedMore && used < data.size()) {
        QByteArray line;
        switch (m_phase) {
        case Phase::Size:
            if (takeLine(data, used, line)) sizeLine(line);
            break;
        case Phase::Data: {
            // Takes no more than the chunk still needs, so the CRLF after it is left for DataEnd.
            const qsizetype n = qMin<qint64>(m_remaining, data.size() - used);
            m_body.append(data.sliced(used, n));
            used += n;
            m_remaining -= n;
            if (m_remaining == 0) m_phase = Phase::DataEnd;
            break;
        }
        case Phase::DataEnd:
            if (takeLine(data, used, line)) {
                if (line.isEmpty())
                    m_phase = Phase::Size;
                else
                    m_status = Status::Malformed;
            }
            break;
        case Phase::Trailer:
            if (takeLine(data, used, line)) {
                // The 2 counts the CRLF that takeLine removed.
                m_trailerBytes += line.size() + 2;
                if (line.isEmpty())
                    m_status = Status::Done;
                else if (m_trailerBytes > kMaxTrailerBytes)
                    m_status = Status::Malformed;
            }
            break;
        }
    }
    return used;
}

} // namespace server
