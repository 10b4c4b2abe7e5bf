#include "http/http_connection.h"

#include <QJsonObject>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <limits>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace server {

namespace {

// Answers are handed to the socket in slices, so that a large one never stalls the event
// loop in one copy and never sits twice in memory.
constexpr qsizetype kSliceBytes = 256 * 1024;
constexpr qint64 kWriteAheadBytes = 1024 * 1024;
// How long, and how much, a closing connection keeps reading what the client still sends.
constexpr int kLingerMs = 2000;
constexpr qint64 kLingerBytes = 4 * 1024 * 1024;
constexpr qint64 kReadChunk = 64 * 1024;

const char* reasonPhrase(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 101:
        return "Switching Protocols";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Unknown";
    }
}

bool isKnownMethod(const QByteArray& method) {
    for (const char* known : {"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"})
        if (method == known) return true;
    return false;
}

bool safeHeaderText(const QByteArray& text) {
    return !text.contains('\r') && !text.contains('\n');
}

// The decoded path and the query exactly as QUrl normalises them.
bool splitTarget(const QByteArray& target, QString* path, QByteArray* rawQuery) {
    QUrl url;
    if (target.startsWith('/')) {
        QByteArray rest = target.left(target.indexOf('#') < 0 ? target.size() : target.indexOf('#'));
        const qsizetype question = rest.indexOf('?');
        url.setPath(QString::fromUtf8(question < 0 ? rest : rest.left(question)), QUrl::TolerantMode);
        if (question >= 0) url.setQuery(QString::fromUtf8(rest.mid(question + 1)));
    } else if (target == "*") {
        *path = QStringLiteral("*");
        return true;
    } else {
        url = QUrl(QString::fromUtf8(target), QUrl::TolerantMode);
        if (!url.isValid() || url.scheme().isEmpty()) return false;
    }
    if (!url.isValid()) return false;
    *path = url.path(QUrl::FullyDecoded);
    *rawQuery = url.query(QUrl::FullyEncoded).toLatin1();
    return true;
}

ApiResponse plainError(int status, const QString& message) {
    return ApiResponse::json(status, QJsonObject{{QStringLiteral("message"), message}});
}

} // namespace

HttpConnection::HttpConnection(HttpFrame& frame, QTcpSocket* socket, ConnectionHome home)
    : QObject(home.owner)
    , m_frame(frame)
    , m_door(std::move(home.door))
    , m_stage(home.stage)
    , m_wakeWindow(home.wakeWindow)
    , m_socket(socket) {
    m_socket->setParent(this);
    // Answers go out in several writes; without this, Nagle's algorithm holds the last
    // segment back until the client's delayed ACK (~40 ms on loopback).
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // While a request is being answered nothing more is read, so a client can make us keep
    // no more than this of what it sends ahead.
    if (!qobject_cast<QSslSocket*>(m_socket))
        m_socket->setReadBufferSize(qMax<qint64>(256 * 1024, frame.limits().maxHeaderBytes + kReadChunk));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpConnection::onTimeout);
    connect(m_socket, &QIODevice::readyRead, this, &HttpConnection::process);
    connect(m_socket, &QIODevice::bytesWritten, this, [this](qint64 bytes) {
        m_drained += bytes;
        if (m_state == State::Writing) pump();
        if (m_shutdownPending && m_socket->bytesToWrite() == 0) shutdownWrite();
    });
    connect(m_socket, &QAbstractSocket::disconnected, this, &HttpConnection::finish);
    // A new connection must start its request as promptly as a started one must finish it.
    arm(frame.limits().headerTimeoutMs);
    if (m_socket->bytesAvailable() > 0) process();
    // A socket handed over from the listener's thread may have met the client's close before we listened.
    if (m_state != State::Done && m_socket && m_socket->state() == QAbstractSocket::UnconnectedState)
        finish();
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::abort() {
    finish();
}

void HttpConnection::arm(int millis) {
    m_drainedAtArm = m_drained;
    m_timer.start(qMax(1, millis));
}

void HttpConnection::process() {
    // Answers given while the loop below runs only change the state; the loop goes on.
    if (m_processing) return;
    m_processing = true;
    for (;;) {
        const State before = m_state;
        bool progress = false;
        switch (m_state) {
        case State::Idle:
        case State::Head:
            progress = readHead();
            break;
        case State::Body:
            progress = readBody();
            break;
        case State::Lingering:
            linger();
            break;
        default:
            break;
        }
        if (!progress && m_state == before) break;
    }
    m_processing = false;
}

bool HttpConnection::readHead() {
    const HttpLimits& limits = m_frame.limits();
    if (m_state == State::Idle) {
        if (m_in.isEmpty() && m_socket->bytesAvailable() == 0) return false;
        m_state = State::Head;
        m_scanned = 0;
        arm(limits.headerTimeoutMs);
        // A websocket upgrade is handed over with its bytes still in the socket, which only
        // works when none of them has been taken out before this request began.
        m_upgradeable = m_in.isEmpty();
        if (m_upgradeable) m_socket->startTransaction();
    }
    const qint64 room = limits.maxHeaderBytes + 4 - m_in.size();
    if (room > 0 && m_socket->bytesAvailable() > 0) m_in.append(m_socket->read(room));
    // Empty lines before a request line are allowed (some clients end a body with one).
    while (m_scanned == 0 && m_in.startsWith("\r\n"))
        m_in.remove(0, 2);

    const qsizetype end = m_in.indexOf("\r\n\r\n", qMax<qsizetype>(0, m_scanned - 3));
    if (end < 0 || end > limits.maxHeaderBytes) {
        m_scanned = m_in.size();
        if (m_in.size() > limits.maxHeaderBytes) {
            refuse(431, QStringLiteral("Request header fields too large"));
            return false;
        }
        return false;
    }
    const HeadParse parsed = parseRequestHead(QByteArrayView(m_in).first(end));
    if (parsed.ok() && parsed.head.websocketUpgrade && m_upgradeable) {
        m_socket->rollbackTransaction();
        m_timer.stop();
        m_state = State::Done;
        QTcpSocket* socket = std::exchange(m_socket, nullptr);
        socket->disconnect(this);
        m_frame.handOverUpgrade(socket);
        deleteLater();
        return false;
    }
    if (m_socket->isTransactionStarted()) m_socket->commitTransaction();
    m_in.remove(0, end + 4);
    if (!parsed.ok()) {
        refuse(parsed.errorStatus, parsed.errorMessage);
        return false;
    }
    return startRequest(parsed.head);
}

bool HttpConnection::startRequest(const RequestHead& head) {
    ++m_serial;
    m_started.start();
    m_head = head;
    m_closeAfter = !head.keepAlive;
    m_exchange = HttpExchange{};
    m_exchange.method = head.method;
    m_exchange.headers = head.headers;
    m_exchange.peer = m_socket->peerAddress();
    if (!splitTarget(head.target, &m_exchange.path, &m_exchange.rawQuery)) {
        refuse(400, QStringLiteral("Malformed request target"));
        return false;
    }
    if (head.websocketUpgrade) {
        refuse(400, QStringLiteral("Upgrade must be the first request on its connection"));
        return false;
    }
    if (!isKnownMethod(head.method)) {
        answer(plainError(405, QStringLiteral("Method not allowed")), true);
        return false;
    }

    const HttpFrame::Admission admission =
        m_frame.m_admit ? m_frame.m_admit(m_exchange)
                        : HttpFrame::Admission{std::nullopt, std::numeric_limits<qint64>::max()};
    m_bodyLimit = admission.bodyLimit;
    // Refused before a byte of the body is read: the body is never held.
    if (!head.chunked && head.contentLength > m_bodyLimit) {
        answer(HttpFrame::tooLarge(), true);
        return false;
    }
    if (admission.refusal) {
        // The body it came with is not read; a request without one leaves the connection usable.
        answer(*admission.refusal, head.chunked || head.contentLength > 0);
        return false;
    }
    if (!head.chunked && head.contentLength == 0) {
        dispatch();
        return true;
    }
    if (head.chunked)
        m_chunked.emplace(m_bodyLimit);
    else
        m_exchange.body.reserve(head.contentLength);
    if (head.expectContinue && head.minorVersion >= 1) m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    m_state = State::Body;
    arm(m_frame.limits().headerTimeoutMs);
    return true;
}

bool HttpConnection::readBody() {
    if (m_chunked) return readChunked();
    const qint64 before = m_exchange.body.size();
    qint64 need = m_head.contentLength - before;
    if (!m_in.isEmpty()) {
        const qsizetype take = qMin<qint64>(need, m_in.size());
        m_exchange.body.append(m_in.constData(), take);
        m_in.remove(0, take);
        need -= take;
    }
    if (need > 0 && m_socket->bytesAvailable() > 0) m_exchange.body.append(m_socket->read(need));
    if (m_exchange.body.size() == m_head.contentLength) {
        dispatch();
        return true;
    }
    if (m_exchange.body.size() > before) arm(m_frame.limits().headerTimeoutMs);
    return false;
}

bool HttpConnection::readChunked() {
    bool progress = false;
    if (!m_in.isEmpty()) {
        m_in.remove(0, m_chunked->feed(m_in));
        progress = true;
    }
    while (m_chunked->status() == ChunkedBody::Status::NeedMore && m_socket->bytesAvailable() > 0) {
        const QByteArray chunk = m_socket->read(kReadChunk);
        const qsizetype used = m_chunked->feed(chunk);
        if (used < chunk.size()) m_in.append(chunk.mid(used));
        progress = true;
    }
    switch (m_chunked->status()) {
    case ChunkedBody::Status::NeedMore:
        if (progress) arm(m_frame.limits().headerTimeoutMs);
        return false;
    case ChunkedBody::Status::TooLarge:
        answer(HttpFrame::tooLarge(), true);
        return false;
    case ChunkedBody::Status::Malformed:
        refuse(400, QStringLiteral("Malformed chunked body"));
        return false;
    case ChunkedBody::Status::Done:
        break;
    }
    m_exchange.body = m_chunked->takeBody();
    m_chunked.reset();
    dispatch();
    return true;
}

void HttpConnection::dispatch() {
    m_state = State::Handling;
    m_timer.stop();
    // Its answer is due soon, from this thread or another.
    m_wakeWindow->keepAwake();
    const QPointer<HttpConnection> guard(this);
    const quint64 serial = m_serial;
    HttpFrame::Reply reply = [guard, serial](ApiResponse response) {
        if (guard && guard->m_serial == serial && guard->m_state == State::Handling)
            guard->complete(response);
    };
    // The guard is only looked at on this connection's thread: an answer given elsewhere comes through the
    // door.
    if (m_door)
        reply = [door = m_door, home = thread(), reply = std::move(reply)](ApiResponse response) {
            if (QThread::currentThread() == home)
                reply(response);
            else
                door->post([reply, response = std::move(response)] { reply(response); });
        };
    HttpExchange exchange = m_exchange;
    m_exchange.body.clear();
    if (m_stage && *m_stage && (*m_stage)(exchange, reply)) return;
    m_frame.handOff(std::move(exchange), std::move(reply));
}

void HttpConnection::complete(const ApiResponse& response) {
    answer(response, m_closeAfter);
}

void HttpConnection::refuse(int status, const QString& message) {
    if (m_socket->isTransactionStarted()) m_socket->commitTransaction();
    answer(plainError(status, message), true);
}

void HttpConnection::answer(const ApiResponse& response, bool close) {
    m_timer.stop();
    // A client that keeps its connection sends its next request soon after this answer.
    m_wakeWindow->keepAwake();
    m_state = State::Writing;
    m_closeAfter = m_closeAfter || close;
    const bool noBody =
        response.status == 204 || response.status == 304 || m_exchange.method == QByteArrayLiteral("HEAD");

    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    bool hasType = false;
    for (const auto& [name, value] : response.headers) {
        const QByteArray lower = name.toLower();
        if (lower == "content-length" || lower == "connection" || lower == "transfer-encoding") continue;
        if (!safeHeaderText(name) || !safeHeaderText(value)) continue;
        hasType = hasType || lower == "content-type";
        head += name + ": " + value + "\r\n";
    }
    const bool streamed = response.stream && !noBody;
    if (!hasType && (streamed || !response.body.isEmpty()))
        head += "content-type: application/octet-stream\r\n";
    // A body still being produced has no length yet: chunks for HTTP/1.1, the close for 1.0.
    m_outChunked = streamed && m_head.minorVersion >= 1;
    if (streamed && !m_outChunked) m_closeAfter = true;
    if (m_outChunked)
        head += "transfer-encoding: chunked\r\n";
    else if (!streamed)
        head += "content-length: " + QByteArray::number(response.status == 204 ? 0 : response.body.size()) +
                "\r\n";
    if (m_closeAfter) head += "connection: close\r\n";
    head += "\r\n";
    m_socket->write(head);
    m_outBody = noBody ? QByteArray() : response.body;
    m_outOffset = 0;
    m_outStream = streamed ? response.stream : nullptr;
    if (m_outStream) {
        const QPointer<HttpConnection> guard(this);
        m_outStream->stream->setWakeUp([guard] {
            QMetaObject::invokeMethod(
                guard.get(),
                [guard] {
                    if (guard && guard->m_state == State::Writing) guard->pump();
                },
                Qt::QueuedConnection);
        });
    }
    // A client that stops reading a long answer is dropped like an idle one.
    arm(m_frame.limits().idleTimeoutMs);

    m_frame.log(HttpFrame::logLine(
        m_exchange.method.isEmpty() ? QByteArrayLiteral("-") : m_exchange.method,
        m_exchange.path.isEmpty() ? QStringLiteral("-") : m_exchange.path, m_exchange.rawQuery,
        response.status, m_started.isValid() ? static_cast<double>(m_started.nsecsElapsed()) / 1e6 : 0.0));
    pump();
}

void HttpConnection::pump() {
    while (m_outOffset < m_outBody.size() && m_socket->bytesToWrite() < kWriteAheadBytes) {
        const qsizetype n = qMin(kSliceBytes, m_outBody.size() - m_outOffset);
        m_socket->write(m_outBody.constData() + m_outOffset, n);
        m_outOffset += n;
    }
    if (m_outOffset < m_outBody.size()) return;
    if (m_outStream && !pumpStream()) return;
    written();
}

// Whether the streamed body is all written; false while more is to come (or the answer failed).
bool HttpConnection::pumpStream() {
    while (m_socket->bytesToWrite() < kWriteAheadBytes) {
        BodyStream::State state = BodyStream::State::Open;
        const QByteArray piece = m_outStream->stream->take(&state);
        if (!piece.isEmpty()) {
            if (m_outChunked) m_socket->write(QByteArray::number(piece.size(), 16) + "\r\n");
            m_socket->write(piece);
            if (m_outChunked) m_socket->write("\r\n");
            // The producer is under way: the deadline is for the client's reading.
            arm(m_frame.limits().idleTimeoutMs);
        }
        if (state == BodyStream::State::Broken) {
            // A body cut short must not look complete: the connection goes without its end.
            finish();
            return false;
        }
        if (state == BodyStream::State::Finished) {
            if (m_outChunked) m_socket->write("0\r\n\r\n");
            m_outStream.reset();
            return true;
        }
        if (piece.isEmpty()) return false; // woken when the next piece is there
    }
    return false;
}

void HttpConnection::written() {
    m_outBody.clear();
    m_outStream.reset();
    m_outOffset = 0;
    m_exchange = HttpExchange{};
    m_started.invalidate();
    if (m_closeAfter) {
        m_state = State::Lingering;
        m_in.clear();
        arm(kLingerMs);
        if (m_socket->bytesToWrite() == 0)
            shutdownWrite();
        else
            m_shutdownPending = true;
        linger();
        return;
    }
    m_state = State::Idle;
    arm(m_frame.limits().idleTimeoutMs);
    if (!m_processing) process();
}

void HttpConnection::shutdownWrite() {
    m_shutdownPending = false;
    // Under TLS the encrypted bytes may still be queued below, and the end must be TLS's own close.
    if (qobject_cast<QSslSocket*>(m_socket)) {
        m_socket->disconnectFromHost();
        return;
    }
#ifdef Q_OS_UNIX
    // Half-close: the client sees the end of the answer while we still drain its body.
    ::shutdown(static_cast<int>(m_socket->socketDescriptor()), SHUT_WR);
#else
    m_socket->disconnectFromHost();
#endif
}

void HttpConnection::linger() {
    while (m_socket->bytesAvailable() > 0) {
        m_discarded += m_socket->read(kReadChunk).size();
        if (m_discarded > kLingerBytes) {
            finish();
            return;
        }
    }
}

void HttpConnection::onTimeout() {
    switch (m_state) {
    case State::Idle:
    case State::Writing:
        // A client still reading a long answer is not idle.
        if (m_socket->bytesToWrite() > 0 && m_drained > m_drainedAtArm) {
            arm(m_frame.limits().idleTimeoutMs);
            return;
        }
        finish();
        return;
    case State::Head:
    case State::Body:
        refuse(408, QStringLiteral("Request timeout"));
        return;
    default:
        finish();
        return;
    }
}

void HttpConnection::finish() {
    if (m_state == State::Done) return;
    m_state = State::Done;
    m_timer.stop();
    m_outStream.reset();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    deleteLater();
}

} // namespace server
