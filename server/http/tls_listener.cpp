#include "http/tls_listener.h"

#include "http/http_frame.h"

#include <QDeadlineTimer>
#include <QScopedValueRollback>
#include <QTimer>

namespace server {

namespace {

// What a client may send before its handshake begins: a ClientHello, with room to spare. Past it the
// socket stops reading until its turn comes.
constexpr qint64 kBytesBeforeTurn = 16 * 1024;

} // namespace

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
    if (!makeRoom(key)) {
        // Every socket held is a handshake begun: the newcomer is the one to go.
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    m_sockets.insert(socket, Held{key, Phase::Silent, timeout});
    Address& address = m_addresses[key];
    address.silent.append(socket);
    ++address.held;

    socket->setSslConfiguration(m_configuration);
    socket->setReadBufferSize(kBytesBeforeTurn);
    connect(timeout, &QTimer::timeout, this, [this, socket] {
        if (m_sockets.value(socket).phase == Phase::UnderWay) logFailure(socket, QStringLiteral("timed out"));
        drop(socket);
    });
    connect(socket, &QSslSocket::encrypted, this, [this, socket] {
        delete m_sockets.value(socket).timeout;
        forget(socket);
        socket->disconnect(this);
        addPendingConnection(socket);
        startWaiting();
    });
    const auto failed = [this, socket] {
        if (m_sockets.value(socket).phase == Phase::UnderWay)
            logFailure(socket, QStringLiteral("failed: ") + socket->errorString());
        drop(socket);
    };
    connect(socket, &QAbstractSocket::errorOccurred, this, failed);
    connect(socket, &QAbstractSocket::disconnected, this, failed);
    // The handshake's own work (a TLS context for the socket) waits for the client's first bytes: a
    // socket that sends nothing costs next to nothing.
    connect(socket, &QIODevice::readyRead, this, [this, socket] { firstBytes(socket); });
    timeout->start(m_limits.timeoutMs);
}

bool TlsListener::makeRoom(const QString& key) {
    const auto own = m_addresses.constFind(key);
    if (own != m_addresses.cend() && own->held >= m_limits.heldPerAddress && !dropOldestSilent(key))
        return false;
    if (m_sockets.size() < m_limits.held) return true;
    QString heaviest;
    qsizetype most = 0;
    for (auto it = m_addresses.cbegin(); it != m_addresses.cend(); ++it) {
        if (it->silent.size() > most) {
            most = it->silent.size();
            heaviest = it.key();
        }
    }
    return most > 0 && dropOldestSilent(heaviest);
}

bool TlsListener::dropOldestSilent(const QString& key) {
    const auto address = m_addresses.constFind(key);
    if (address == m_addresses.cend() || address->silent.isEmpty()) return false;
    drop(address->silent.first());
    return true;
}

void TlsListener::firstBytes(QSslSocket* socket) {
    const auto held = m_sockets.find(socket);
    if (held == m_sockets.end() || held->phase != Phase::Silent) return;
    char first = 0;
    if (!socket->peek(&first, 1)) return;
    if (first != 0x16) { // not a TLS handshake record
        drop(socket);
        return;
    }
    Address& address = m_addresses[held->key];
    address.silent.removeOne(socket);
    address.waiting.append(socket);
    held->phase = Phase::Waiting;
    ++m_waiting;
    startWaiting();
}

bool TlsListener::mayStart(const Address& address) const {
    return address.underWay < m_limits.perAddress && (m_underWay < m_limits.total || address.underWay == 0);
}

void TlsListener::startWaiting() {
    // A handshake's start may end another at once (a malformed hello): this loop then takes its place.
    if (m_starting) return;
    const QScopedValueRollback starting(m_starting, true);
    bool started = true;
    while (m_waiting > 0 && started) {
        started = false;
        // One per address a round, so that one address's queue does not take every place freed.
        QList<QSslSocket*> next;
        for (auto it = m_addresses.cbegin(); it != m_addresses.cend(); ++it)
            if (!it->waiting.isEmpty() && mayStart(*it)) next.append(it->waiting.first());
        for (QSslSocket* socket : next) {
            const auto held = m_sockets.constFind(socket);
            if (held == m_sockets.cend() || held->phase != Phase::Waiting ||
                !mayStart(m_addresses.value(held->key)))
                continue;
            begin(socket);
            started = true;
        }
    }
}

void TlsListener::begin(QSslSocket* socket) {
    Held& held = m_sockets[socket];
    Address& address = m_addresses[held.key];
    address.waiting.removeOne(socket);
    --m_waiting;
    ++address.underWay;
    ++m_underWay;
    held.phase = Phase::UnderWay;
    held.timeout->start(m_limits.timeoutMs);
    socket->setReadBufferSize(0);
    socket->startServerEncryption();
}

void TlsListener::forget(QSslSocket* socket) {
    const auto held = m_sockets.constFind(socket);
    if (held == m_sockets.cend()) return;
    const auto address = m_addresses.find(held->key);
    switch (held->phase) {
    case Phase::Silent:
        address->silent.removeOne(socket);
        break;
    case Phase::Waiting:
        address->waiting.removeOne(socket);
        --m_waiting;
        break;
    case Phase::UnderWay:
        --address->underWay;
        --m_underWay;
        break;
    }
    if (--address->held <= 0) m_addresses.erase(address);
    m_sockets.erase(held);
}

void TlsListener::logFailure(QSslSocket* socket, const QString& what) {
    // A client that refuses the certificate (a changed fingerprint) ends its handshake: the office sees
    // which computer, at most once a minute each, however often it retries.
    const QString key = m_sockets.value(socket).key;
    if (m_failureLogged.size() >= 1024) m_failureLogged.clear();
    const auto logged = m_failureLogged.constFind(key);
    if (logged != m_failureLogged.cend() && !logged->hasExpired()) return;
    m_failureLogged.insert(key, QDeadlineTimer(60'000));
    qWarning("TLS handshake with %s %s", qPrintable(key), qPrintable(what));
}

void TlsListener::drop(QSslSocket* socket) {
    const bool wasUnderWay = m_sockets.value(socket).phase == Phase::UnderWay;
    forget(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    if (wasUnderWay) startWaiting();
}

} // namespace server
