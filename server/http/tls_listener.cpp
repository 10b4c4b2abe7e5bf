#include "http/tls_listener.h"

#include "http/http_frame.h"

#include <QScopedValueRollback>
#include <QSocketNotifier>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace server {

namespace {

// What a client may send before its handshake begins: a ClientHello, with room to spare. Past it the
// socket stops reading until its turn comes.
constexpr qint64 kBytesBeforeTurn = 16 * 1024;

QHostAddress peerOf(qintptr descriptor) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&peer), &length) != 0) return {};
    return QHostAddress(reinterpret_cast<const sockaddr*>(&peer));
}

} // namespace

TlsListener::TlsListener(QSslConfiguration configuration, TlsHandshakeLimits limits, QObject* parent)
    : QTcpServer(parent)
    , m_configuration(std::move(configuration))
    , m_limits(limits) {
    // Only finished handshakes wait here, and they are taken at once: the queue never turns anyone away.
    setMaxPendingConnections(16 * m_limits.total);
    // And the system's queue of connections not yet taken in holds a flood's worth (the system caps it).
    setListenBacklogSize(16 * m_limits.total);
    // Silent sockets run out of time in the order they came: one look a few times a second finds them.
    m_sweep.setInterval(qBound(20, m_limits.timeoutMs / 10, 250));
    connect(&m_sweep, &QTimer::timeout, this, &TlsListener::sweepSilent);
}

TlsListener::~TlsListener() {
    while (!m_silent.empty())
        dropSilent(m_silent.begin()->first);
}

void TlsListener::incomingConnection(qintptr descriptor) {
    const QHostAddress peer = peerOf(descriptor);
    const QString key = HttpFrame::addressKey(peer);
    if (peer.isNull() || !makeRoom(key)) {
        // Every socket held is a handshake begun: the newcomer is the one to go.
        ::close(int(descriptor));
        return;
    }
    const quint64 serial = m_nextSerial++;
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, serial] { firstBytes(serial); });
    m_silent.emplace(serial, Silent{descriptor, key, notifier, QDeadlineTimer(m_limits.timeoutMs)});
    Address& address = m_addresses[key];
    address.silent.append(serial);
    ++address.held;
    if (!m_sweep.isActive()) m_sweep.start();
}

bool TlsListener::makeRoom(const QString& key) {
    const auto own = m_addresses.constFind(key);
    if (own != m_addresses.cend() && own->held >= m_limits.heldPerAddress && !dropOldestSilent(key))
        return false;
    if (held() < m_limits.held) return true;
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
    dropSilent(address->silent.first());
    return true;
}

void TlsListener::dropSilent(quint64 serial, bool close) {
    const auto silent = m_silent.find(serial);
    if (silent == m_silent.end()) return;
    // Possibly from inside its own signal: put out of use now, deleted later.
    silent->second.notifier->setEnabled(false);
    silent->second.notifier->deleteLater();
    if (close) ::close(int(silent->second.descriptor));
    const QString key = silent->second.key;
    m_addresses[key].silent.removeOne(serial);
    m_silent.erase(silent);
    release(key);
    if (m_silent.empty()) m_sweep.stop();
}

void TlsListener::sweepSilent() {
    while (!m_silent.empty() && m_silent.begin()->second.until.hasExpired())
        dropSilent(m_silent.begin()->first);
}

void TlsListener::release(const QString& key) {
    const auto address = m_addresses.find(key);
    if (address != m_addresses.end() && --address->held <= 0) m_addresses.erase(address);
}

void TlsListener::firstBytes(quint64 serial) {
    const auto silent = m_silent.find(serial);
    if (silent == m_silent.end()) return;
    const qintptr descriptor = silent->second.descriptor;
    char first = 0;
    const ssize_t peeked = ::recv(int(descriptor), &first, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (peeked <= 0 || first != 0x16) { // closed, or not a TLS handshake record
        dropSilent(serial);
        return;
    }

    // Its handshake has begun on the client's side: from here on it is a TLS socket.
    const QString key = silent->second.key;
    const qint64 remainingMs = silent->second.until.remainingTime();
    ++m_addresses[key].held; // kept across the change of kind
    dropSilent(serial, false);
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor));
        delete socket;
        release(key);
        return;
    }
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    m_sockets.insert(socket, Held{key, Phase::Waiting, timeout});
    m_addresses[key].waiting.append(socket);
    ++m_waiting;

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
    timeout->start(int(qMax<qint64>(0, remainingMs)));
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
    Address& address = m_addresses[held->key];
    if (held->phase == Phase::Waiting) {
        address.waiting.removeOne(socket);
        --m_waiting;
    } else {
        --address.underWay;
        --m_underWay;
    }
    const QString key = held->key;
    m_sockets.erase(held);
    release(key);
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
