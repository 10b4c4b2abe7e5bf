/*
 * Implements the raw loopback client: send writes bytes as given, and answer polls the socket into
 * m_buffer until takeAnswer can cut one whole response off its front. takeAnswer parses the status
 * line and headers, frames the body by content-length or by chunked encoding, and removes only
 * what it used, so pipelined answers stay queued. received, hasReceived and closedByServer drain
 * the socket into the same buffer, so bytes they read are still there for the next answer.
 */
#include "raw_http.h"

#include <QDeadlineTimer>
#include <QTest>

// Linear scan where the first header with that name wins and a missing one yields an empty array;
// names must be given in lower case, as takeAnswer stores them.
QByteArray RawAnswer::header(const QByteArray& lowerName) const {
    for (const auto& [name, value] : headers)
        if (name == lowerName) return value;
    return {};
}

RawHttp::RawHttp(const QUrl& server) {
    m_socket.connectToHost(server.host(), quint16(server.port()));
    // Completes in the kernel's listen queue: no need for the server's event loop.
    m_socket.waitForConnected(5000);
}

void RawHttp::send(const QByteArray& bytes) {
    m_socket.write(bytes);
    m_socket.flush();
}

std::optional<RawAnswer> RawHttp::takeAnswer() {
    // Nothing is parsed until the blank line that ends the headers has arrived.
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) return std::nullopt;
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    RawAnswer answer;
    // The status is the second space-separated word of the first line, so HTTP/1.1 413 Payload Too
    // Large gives 413; an unreadable one gives 0.
    answer.status = lines.first().split(' ').value(1).toInt();
    qint64 length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Lines were split on LF only, so trimming removes the CR left at the end of each.
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        answer.headers.append({name, value});
        if (name == "content-length") length = value.toLongLong();
    }
    // An interim 100 has no body whatever length it states, so it counts as a whole answer by
    // itself.
    if (answer.status == 100) length = 0;
    if (answer.header("transfer-encoding").toLower() == "chunked") {
        // Whole only once the last (empty) chunk is in; each chunk's framing is checked on the way,
        // and the body is put together only then.
        qsizetype at = end + 4;
        QList<QPair<qsizetype, qsizetype>> pieces;
        for (;;) {
            const qsizetype lineEnd = m_buffer.indexOf("\r\n", at);
            if (lineEnd < 0) return std::nullopt;
            bool ok = false;
            // Chunk sizes are hexadecimal, so a size line of 1a means 26 bytes; anything
            // toLongLong cannot read marks the answer malformed.
            const qsizetype size = m_buffer.mid(at, lineEnd - at).toLongLong(&ok, 16);
            if (!ok) {
                answer.malformed = true;
                return answer;
            }
            // A chunk needs its size line, CRLF, data and trailing CRLF, so a 26-byte chunk whose
            // size line ends at lineEnd needs the buffer to reach lineEnd + 2 + 26 + 2.
            if (m_buffer.size() < lineEnd + 2 + size + 2) return std::nullopt;
            if (m_buffer.mid(lineEnd + 2 + size, 2) != "\r\n") {
                answer.malformed = true;
                return answer;
            }
            pieces.append({lineEnd + 2, size});
            at = lineEnd + 2 + size + 2;
            // The zero-size chunk ends the body; it was appended to pieces first, which is why
            // chunks counts it.
            if (size == 0) break;
        }
        QByteArray body;
        for (const auto& [offset, size] : pieces)
            body.append(m_buffer.constData() + offset, size);
        answer.chunks = int(pieces.size());
        answer.body = body;
        // Removes through the final chunk's CRLF and leaves any later bytes for the next answer.
        m_buffer.remove(0, at);
        return answer;
    }
    // Without chunking it waits until content-length bytes follow the headers; with no such header
    // the length stays 0 and the body is empty.
    if (m_buffer.size() < end + 4 + length) return std::nullopt;
    answer.body = m_buffer.mid(end + 4, length);
    m_buffer.remove(0, end + 4 + length);
    return answer;
}

std::optional<RawAnswer> RawHttp::answer(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        m_buffer += m_socket.readAll();
        // The buffer is tried before any wait, so an answer already pipelined behind the previous
        // one returns at once.
        if (auto answer = takeAnswer()) return answer;
        if (deadline.hasExpired() || m_socket.state() == QAbstractSocket::UnconnectedState)
            return std::nullopt;
        // qWait runs the event loop, letting the server on the same thread write its answer.
        QTest::qWait(5);
    }
}

qsizetype RawHttp::received() {
    m_buffer += m_socket.readAll();
    return m_buffer.size();
}

bool RawHttp::hasReceived() {
    m_buffer += m_socket.readAll();
    return !m_buffer.isEmpty();
}

bool RawHttp::closedByServer(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // Keeps draining while waiting, so bytes sent just before the close are not lost.
    while (m_socket.state() != QAbstractSocket::UnconnectedState) {
        if (deadline.hasExpired()) return false;
        m_buffer += m_socket.readAll();
        QTest::qWait(5);
    }
    return true;
}

QByteArray rawRequest(const QByteArray& requestLine, const QList<QByteArray>& headerLines,
                      const QByteArray& body) {
    // A fixed Host header follows the request line; the caller's lines come next, then the blank
    // line and the body.
    QByteArray bytes = requestLine + "\r\nHost: 127.0.0.1\r\n";
    for (const QByteArray& line : headerLines)
        bytes += line + "\r\n";
    return bytes + "\r\n" + body;
}
