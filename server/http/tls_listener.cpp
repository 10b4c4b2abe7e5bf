#include "http/tls_listener.h"

#include "http/http_frame.h"

#include <QTimer>

namespace server {

TlsListener::TlsListener(QSslConfiguration configuration, TlsHandshakeLimits limits, QObject* parent)
    : QTcpServer(parent)
    , m_configuration(std::move(configuration))
    , m_limits(limits) {
    // Only finished handshakes wait here, and they are taken at once: the queue never turns anyone away.
    setMaxPendingConnections(16 * m_limits.total);
    // And the system's queue of connections not yet taken in holds a flood's worth (the system caps it).
    setListenBacklogSize(16 * m_limits.total);
}

void TlsListener::incomingConnection(qintptr descriptor) {
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const QString key = HttpFrame::addressKey(socket->peerAddress());
    if (m_perAddress.value(key) >= m_limits.perAddress)
        dropOldest(key);
    else if (m_handshakes.size() >= m_limits.total)
        dropOldest({});
    m_handshakes.append({socket, key});
    ++m_perAddress[key];

    socket->setSslConfiguration(m_configuration);
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, this, [this, socket] { drop(socket); });
    connect(socket, &QSslSocket::encrypted, this, [this, socket, timeout] {
        delete timeout;
        forget(socket);
        socket->disconnect(this);
        addPendingConnection(socket);
    });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] { drop(socket); });
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { drop(socket); });
    // The handshake's own work (a TLS context for the socket) waits for the client's first bytes: a
    // socket that sends nothing costs next to nothing.
    connect(socket, &QIODevice::readyRead, this, [this, socket] {
        char first = 0;
        if (socket->isEncrypted() || socket->mode() != QSslSocket::UnencryptedMode) return;
        if (!socket->peek(&first, 1)) return;
        if (first != 0x16) { // not a TLS handshake record
            drop(socket);
            return;
        }
        socket->startServerEncryption();
    });
    timeout->start(m_limits.timeoutMs);
}

void TlsListener::forget(QSslSocket* socket) {
    for (auto it = m_handshakes.begin(); it != m_handshakes.end(); ++it) {
        if (it->socket != socket) continue;
        if (--m_perAddress[it->key] <= 0) m_perAddress.remove(it->key);
        m_handshakes.erase(it);
        return;
    }
}

void TlsListener::drop(QSslSocket* socket) {
    forget(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void TlsListener::dropOldest(const QString& key) {
    for (const Handshake& handshake : m_handshakes) {
        if (key.isEmpty() || handshake.key == key) {
            drop(handshake.socket);
            return;
        }
    }
}

} // namespace server
