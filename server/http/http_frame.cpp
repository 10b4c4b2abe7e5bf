#include "http/http_frame.h"

#include "http/http_connection.h"
#include "http/tls_listener.h"

#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>
#include <cstdio>

namespace server {

namespace {

void writeToStderr(const QString& line) {
    const QByteArray utf8 = line.toUtf8();
    std::fprintf(stderr, "%s\n", utf8.constData());
}

} // namespace

HttpFrame::HttpFrame(Handler handler, Admit admit, HttpLimits limits, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_admit(std::move(admit))
    , m_limits(limits)
    , m_websockets(
          std::make_unique<QWebSocketServer>(QStringLiteral("pimbrook"), QWebSocketServer::NonSecureMode))
    , m_perAddress(std::make_shared<AddressCounts>())
    , m_wakeWindow(std::chrono::microseconds(limits.wakeWindowMicros))
    , m_logSink(writeToStderr) {
    for (int i = 0; i < m_limits.ioThreads; ++i)
        m_lanes.push_back(std::make_unique<IoLane>(i, std::chrono::microseconds(m_limits.wakeWindowMicros)));
    m_stages.resize(m_lanes.size());
    m_websockets->setHandshakeTimeout(m_limits.headerTimeoutMs);
    connect(m_websockets.get(), &QWebSocketServer::newConnection, this, &HttpFrame::acceptWebSockets);
}

HttpFrame::HttpFrame(SyncHandler handler, QObject* parent)
    : HttpFrame(
          [handler = std::move(handler)](HttpExchange exchange, Reply reply) { reply(handler(exchange)); },
          Admit{}, HttpLimits{}, parent) {}

HttpFrame::~HttpFrame() {
    close();
    for (size_t i = 0; i < m_lanes.size(); ++i)
        m_lanes[i]->runAndWait([stage = &m_stages[i]] { *stage = {}; });
    m_lanes.clear();
}

void HttpFrame::setLaneStage(const std::function<LaneStage()>& make) {
    for (size_t i = 0; i < m_lanes.size(); ++i)
        m_lanes[i]->runAndWait([&make, stage = &m_stages[i]] { *stage = make(); });
}

quint16 HttpFrame::listen(const QHostAddress& host, quint16 port,
                          const std::optional<QSslConfiguration>& tls) {
    close();
    if (tls) {
        m_server = std::make_unique<TlsListener>(*tls, m_limits.tlsHandshakes);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // A TLS connection is pending only once its handshake is over, well after newConnection; and it is
    // taken once the socket's own signal that ended the handshake has returned, or it could not move to an
    // I/O thread.
    if (tls)
        connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &HttpFrame::acceptConnections,
                Qt::QueuedConnection);
    else
        connect(m_server.get(), &QTcpServer::newConnection, this, &HttpFrame::acceptConnections);
    if (!m_server->listen(host, port)) {
        m_server.reset();
        return 0;
    }
    return m_server->serverPort();
}

void HttpFrame::close() {
    if (m_server) m_server->close();
    const auto abortUnder = [](QObject* owner) {
        for (HttpConnection* connection : owner->findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly))
            connection->abort();
    };
    abortUnder(this);
    for (const auto& lane : m_lanes)
        lane->runAndWait([&abortUnder, home = lane->home()] { abortUnder(home); });
}

int HttpFrame::AddressCounts::value(const QString& key) {
    const std::lock_guard lock(m_mutex);
    return m_counts.value(key);
}

void HttpFrame::AddressCounts::add(const QString& key) {
    const std::lock_guard lock(m_mutex);
    ++m_counts[key];
}

void HttpFrame::AddressCounts::release(const QString& key) {
    const std::lock_guard lock(m_mutex);
    auto it = m_counts.find(key);
    if (it != m_counts.end() && --it.value() <= 0) m_counts.erase(it);
}

std::function<void()> HttpFrame::releaser(const QString& key) const {
    // Holds the counts, not the frame: a websocket may end after the frame has gone.
    return [counts = m_perAddress, key] { counts->release(key); };
}

void HttpFrame::sweepUpgrades() {
    // A socket gone without becoming a websocket (its handshake failed) gives its place back.
    for (auto it = m_upgrading.begin(); it != m_upgrading.end();) {
        if (it->socket) {
            ++it;
            continue;
        }
        releaser(it->key)();
        it = m_upgrading.erase(it);
    }
}

void HttpFrame::acceptConnections() {
    sweepUpgrades();
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        const QString key = addressKey(socket->peerAddress());
        if (m_perAddress->value(key) >= m_limits.maxConnectionsPerAddress) {
            // Over this address's share: told so and closed before anything is read.
            static const QByteArray body = R"({"message":"Too many open connections"})";
            static const QByteArray refusal =
                "HTTP/1.1 503 Service Unavailable\r\ncontent-type: application/json; charset=utf-8\r\n"
                "content-length: " +
                QByteArray::number(body.size()) + "\r\nconnection: close\r\n\r\n" + body;
            socket->write(refusal);
            connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
            continue;
        }
        m_perAddress->add(key);
        connect(socket, &QObject::destroyed, releaser(key));
        if (m_lanes.empty()) {
            new HttpConnection(*this, socket, {this, nullptr, nullptr, &m_wakeWindow});
            continue;
        }
        const size_t index = m_nextLane++ % m_lanes.size();
        IoLane& lane = *m_lanes[index];
        socket->setParent(nullptr);
        socket->moveToThread(lane.thread());
        lane.door()->post(
            [this, socket,
             home = ConnectionHome{lane.home(), lane.door(), &m_stages[index], lane.wakeWindow()}] {
                new HttpConnection(*this, socket, home);
            });
    }
}

void HttpFrame::handOff(HttpExchange exchange, Reply reply) {
    if (QThread::currentThread() == thread()) {
        callHandler(std::move(exchange), reply);
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, exchange = std::move(exchange), reply = std::move(reply)]() mutable {
            callHandler(std::move(exchange), reply);
        },
        Qt::QueuedConnection);
}

void HttpFrame::callHandler(HttpExchange exchange, const Reply& reply) {
    // Requests come in bunches: the next may follow this one closely.
    m_wakeWindow.keepAwake();
    try {
        m_handler(std::move(exchange), reply);
    } catch (const std::exception& error) {
        qWarning("request failed: %s", error.what());
        reply(ApiResponse::json(
            500, QJsonObject{{QStringLiteral("message"), QStringLiteral("Internal server error")}}));
    }
}

void HttpFrame::handOverUpgrade(QTcpSocket* socket) {
    if (QThread::currentThread() != thread()) {
        // From a connection's thread: the websocket layer and the realtime hub live on this one. The
        // socket moves once the signal that brought the request in has returned: moved from inside it,
        // the socket would still count as signalling for a moment, and the first message that arrived
        // on this thread meanwhile would wait, unread, for the next.
        socket->setParent(nullptr);
        QMetaObject::invokeMethod(
            socket,
            [this, socket] {
                socket->moveToThread(thread());
                QMetaObject::invokeMethod(
                    this, [this, socket] { handOverUpgrade(socket); }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        return;
    }
    // The websocket layer drops the socket's connections and may delete the socket object while
    // the websocket lives on: the place it holds passes to the websocket made from it (matched
    // by the client's address and port).
    QObject::disconnect(socket, &QObject::destroyed, nullptr, nullptr);
    m_upgrading.append(
        {socket, addressKey(socket->peerAddress()), socket->peerAddress(), socket->peerPort()});
    socket->setParent(nullptr);
    socket->setReadBufferSize(0);
    m_websockets->handleConnection(socket);
}

void HttpFrame::acceptWebSockets() {
    while (m_websockets->hasPendingConnections()) {
        std::unique_ptr<QWebSocket> socket(m_websockets->nextPendingConnection());
        socket->setParent(nullptr);
        QTcpSocket* wire = nullptr;
        for (auto it = m_upgrading.begin(); it != m_upgrading.end(); ++it) {
            if (it->address == socket->peerAddress() && it->port == socket->peerPort()) {
                connect(socket.get(), &QObject::destroyed, releaser(it->key));
                wire = it->socket.data();
                m_upgrading.erase(it);
                break;
            }
        }
        // Checked as each frame header arrives, so a huge message is refused (1009) unread.
        socket->setMaxAllowedIncomingFrameSize(quint64(m_limits.maxWebSocketMessageBytes));
        socket->setMaxAllowedIncomingMessageSize(quint64(m_limits.maxWebSocketMessageBytes));
        if (m_upgradeHandler)
            m_upgradeHandler(std::move(socket), wire);
        else
            socket->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("not available"));
    }
}

void HttpFrame::log(const QString& line) {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, line] { log(line); }, Qt::QueuedConnection);
        return;
    }
    if (m_logSink) m_logSink(line);
}

QString HttpFrame::logLine(const QByteArray& method, const QString& path, const QByteArray& rawQuery,
                           int status, double millis) {
    QStringList names;
    for (const QByteArray& pair : rawQuery.split('&')) {
        if (pair.isEmpty()) continue;
        const QByteArray name = pair.left(pair.indexOf('=') < 0 ? pair.size() : pair.indexOf('='));
        names.append(QUrl::fromPercentEncoding(name));
    }
    QString target = path;
    if (!names.isEmpty()) target += u'?' + names.join(QStringLiteral("=…&")) + QStringLiteral("=…");
    return QStringLiteral("%1 %2 %3 %4ms")
        .arg(QString::fromLatin1(method), target, QString::number(status), QString::number(millis, 'f', 1));
}

QString HttpFrame::addressKey(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

ApiResponse HttpFrame::tooLarge() {
    // One body that every client's error parser reads: data API (code/message), storage
    // (statusCode/error/message) and functions (error).
    return ApiResponse::json(
        413, QJsonObject{{QStringLiteral("statusCode"), QStringLiteral("413")},
                         {QStringLiteral("code"), QStringLiteral("413")},
                         {QStringLiteral("error"), QStringLiteral("Payload too large")},
                         {QStringLiteral("message"), QStringLiteral("Request body too large")}});
}

} // namespace server
