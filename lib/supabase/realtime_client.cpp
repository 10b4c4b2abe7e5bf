/*
 * Runs one websocket shared by all channels of this client. Channels call ensureConnected() and
 * send(). When the socket connects, the client starts heartbeats and calls each channel's
 * onSocketOpened(). Decoded frames go to the channel whose topic matches. A disconnect, a socket
 * error or an unanswered heartbeat all lead to onSocketLost(), which resets the connection state
 * and tells every channel; it schedules a back-off reconnect only while some channel still wants
 * to be joined. removeChannel() arms a zero-delay idle timer, so closeWhenIdle() closes the socket
 * once no channel is wanted.
 */
#include "supabase/realtime_client.h"

#include "supabase/auth_client.h"
#include "supabase/query_encoding.h"
#include "supabase/realtime_stream.h"
#include "supabase/supabase_client.h"
#include "supabase/tls_trust.h"

#include <QLoggingCategory>
#include <QSslConfiguration>
#include <QThreadPool>
#include <QWebSocket>
#include <mutex>

using namespace Qt::StringLiterals;

namespace supabase {

namespace {

Q_LOGGING_CATEGORY(lcRealtime, "pimbrook.supabase.realtime")

// A socket being closed gets this long for the closing handshake before it is dropped.
constexpr int kCloseGraceMs = 2000;

// Qt's web socket reads the TLS library's default configuration as it is made, a plain connection's too:
// the first socket would load the library on the interface thread, tens of milliseconds on the first
// live page. A worker loads it ahead, once per process.
void loadTlsAhead() {
    // The once_flag makes the worker start only once per process, however many clients are made.
    // The configuration it returns is thrown away; the call is there only to load the library.
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        QThreadPool::globalInstance()->start([] { (void)QSslConfiguration::defaultConfiguration(); });
    });
}

} // namespace

std::chrono::milliseconds RealtimeTiming::backoffDelay(int attempt) const {
    // With the default list, attempts 0, 1, 2 and 3 give 1000, 2000, 5000 and 10000 ms, and
    // attempt 7 is clamped to the last entry, 10000 ms. A negative attempt gets the first entry,
    // and an empty list falls back to 1 s.
    if (backoff.isEmpty()) return std::chrono::milliseconds(1000);
    return backoff.at(qBound(0, attempt, int(backoff.size() - 1)));
}

RealtimeClient::RealtimeClient(SupabaseClient& client, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_accessToken(client.auth().bearerToken()) {
    m_reconnectTimer.setSingleShot(true);
    m_idleTimer.setSingleShot(true);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &RealtimeClient::onHeartbeat);
    // If every channel was removed while the timer ran, its expiry does nothing and the socket
    // stays closed.
    connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
        if (anyChannelWanted()) openSocket();
    });
    connect(&m_idleTimer, &QTimer::timeout, this, &RealtimeClient::closeWhenIdle);
    connect(&client.auth(), &AuthClient::accessTokenChanged, this, &RealtimeClient::setAccessToken);
    loadTlsAhead();
}

RealtimeClient::~RealtimeClient() {
    // The list is emptied before the channels are deleted, so code run while they are destroyed
    // finds no channels in it.
    const QList<RealtimeChannel*> channels = std::exchange(m_channels, {});
    qDeleteAll(channels);
    if (m_socket) {
        // The socket is disconnected first, so the signals raised by abort() do not call back into
        // a client that is being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

QUrl RealtimeClient::socketUrl() const {
    QUrl url = m_client.transport().endpoint(u"/realtime/v1/websocket"_s);
    // https becomes wss; any other scheme becomes ws.
    url.setScheme(url.scheme() == u"https"_s ? u"wss"_s : u"ws"_s);
    url.setQuery(encoding::encodeQuery({{u"apikey"_s, m_client.anonKey()}, {u"vsn"_s, u"1.0.0"_s}}),
                 QUrl::StrictMode);
    return url;
}

RealtimeChannel* RealtimeClient::channel(const QString& name) {
    // The channel is kept in m_channels and is deleted either in the destructor or through
    // removeChannel().
    auto* channel = new RealtimeChannel(*this, u"realtime:"_s + name);
    m_channels.append(channel);
    return channel;
}

void RealtimeClient::removeChannel(RealtimeChannel* channel) {
    // A null channel, or one not in the list (for example one already removed), is ignored, so
    // removing a channel twice does no harm.
    if (!channel || !m_channels.removeOne(channel)) return;
    channel->unsubscribe();
    channel->deleteLater();
    // A zero-delay timer runs closeWhenIdle() only after the current work is done. A channel
    // subscribed in the same turn stops the timer through ensureConnected(), so the socket is
    // kept.
    m_idleTimer.start(0);
}

RealtimeStream* RealtimeClient::stream(const QString& table, const QStringList& primaryKey,
                                       const QString& eqColumn, const QString& eqValue,
                                       std::optional<StreamOrder> order, std::optional<int> limit) {
    return new RealtimeStream(*this,
                              StreamSpec{table, primaryKey, eqColumn, eqValue, std::move(order), limit});
}

void RealtimeClient::setAccessToken(const QString& token) {
    // An unchanged token is not pushed to the channels again.
    if (token == m_accessToken) return;
    m_accessToken = token;
    // The loop runs over a snapshot, so handlers that add or remove channels do not disturb it.
    // The QPointer skips any channel deleted in the meantime.
    for (const QPointer<RealtimeChannel>& channel :
         QList<QPointer<RealtimeChannel>>(m_channels.cbegin(), m_channels.cend()))
        if (channel) channel->onAccessTokenChanged(token);
}

QString RealtimeClient::makeRef() {
    // Pre-increment makes the first ref "1". Heartbeats and channel messages share this counter,
    // so no two refs of one client are the same.
    return QString::number(++m_ref);
}

bool RealtimeClient::send(const PhoenixMessage& message) {
    // Returns false while the socket is not open; the caller has to deal with an unsent message.
    if (!m_connected || !m_socket) return false;
    m_socket->sendTextMessage(message.encode());
    return true;
}

bool RealtimeClient::anyChannelWanted() const {
    return std::any_of(m_channels.cbegin(), m_channels.cend(),
                       [](const RealtimeChannel* channel) { return channel->m_wanted; });
}

void RealtimeClient::ensureConnected() {
    m_idleTimer.stop();
    // If a socket is already connecting or open, or a reconnect is pending, that attempt goes on
    // and no second socket is opened.
    if (m_socket || m_reconnectTimer.isActive()) return;
    openSocket();
}

void RealtimeClient::openSocket() {
    if (m_socket) return;
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket = socket;
    TlsTrust::application().attach(*socket);
    connect(socket, &QWebSocket::connected, this, &RealtimeClient::onConnected);
    connect(socket, &QWebSocket::textMessageReceived, this, &RealtimeClient::onText);
    // Each lambda captures its own socket, so onSocketLost() can tell a late signal of a replaced
    // socket apart. When one failure raises both disconnected and error, the first signal drops
    // the socket and the second is then ignored.
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { onSocketLost(socket); });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, socket](QAbstractSocket::SocketError) { onSocketLost(socket); });
    socket->open(socketUrl());
}

void RealtimeClient::onConnected() {
    m_connected = true;
    // The back-off count restarts, so the next loss waits the first delay again.
    m_reconnectAttempt = 0;
    m_pendingHeartbeat.clear();
    m_heartbeatTimer.start(m_timing.heartbeatInterval);
    Q_EMIT connectionChanged(true);
    for (const QPointer<RealtimeChannel>& channel :
         QList<QPointer<RealtimeChannel>>(m_channels.cbegin(), m_channels.cend()))
        if (channel && m_connected) channel->onSocketOpened();
}

void RealtimeClient::onText(const QString& text) {
    const std::optional<PhoenixMessage> message = PhoenixMessage::decode(text);
    if (!message) {
        qCWarning(lcRealtime) << "ignoring a frame that is not a channel message";
        return;
    }
    // Heartbeat replies clear the pending ref only when the refs match. Any other frame on the
    // "phoenix" topic is dropped.
    if (message->topic == u"phoenix"_s) {
        if (message->event == u"phx_reply"_s && message->ref == m_pendingHeartbeat)
            m_pendingHeartbeat.clear();
        return;
    }
    for (const QPointer<RealtimeChannel>& channel :
         QList<QPointer<RealtimeChannel>>(m_channels.cbegin(), m_channels.cend()))
        if (channel && channel->topic() == message->topic && m_channels.contains(channel.data()))
            channel->onMessage(*message);
}

void RealtimeClient::onHeartbeat() {
    if (!m_connected) return;
    // A heartbeat still unanswered when the next tick comes (25 s by default) counts as a dead
    // connection. dropSocket() clears m_socket, so onSocketLost(nullptr) skips the socket check.
    if (!m_pendingHeartbeat.isEmpty()) {
        qCWarning(lcRealtime) << "heartbeat unanswered; reconnecting";
        dropSocket(u"heartbeat timeout"_s);
        onSocketLost(nullptr);
        return;
    }
    m_pendingHeartbeat = makeRef();
    send({u"phoenix"_s, u"heartbeat"_s, {}, m_pendingHeartbeat, {}});
}

void RealtimeClient::onSocketLost(QWebSocket* socket) {
    if (socket) {
        if (socket != m_socket) return; // an old socket's late signal
        dropSocket({});
    }
    // The flag is exchanged, so connectionChanged(false) is emitted only if the socket had been
    // open; a failed connection attempt emits nothing.
    const bool wasConnected = std::exchange(m_connected, false);
    m_heartbeatTimer.stop();
    m_pendingHeartbeat.clear();
    for (RealtimeChannel* channel : std::as_const(m_channels))
        channel->onSocketLost();
    // Checking that the timer is not already running keeps repeated loss signals from stacking
    // delays. Each reconnect that fails raises the attempt: the first loss waits 1000 ms, and a
    // failed retry then waits 2000 ms.
    if (anyChannelWanted() && !m_reconnectTimer.isActive()) {
        const auto delay = m_timing.backoffDelay(m_reconnectAttempt++);
        qCInfo(lcRealtime) << "connection lost; next attempt in" << delay.count() << "ms";
        m_reconnectTimer.start(delay);
    }
    if (wasConnected) Q_EMIT connectionChanged(false);
}

void RealtimeClient::dropSocket(const QString& closeReason) {
    // m_socket is cleared and the signals are cut before closing, so the close does not come back
    // through onSocketLost().
    QWebSocket* socket = std::exchange(m_socket, nullptr);
    if (!socket) return;
    socket->disconnect(this);
    if (socket->state() == QAbstractSocket::ConnectedState) {
        // Give the closing handshake a moment, then let the socket go either way.
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is deleted when the handshake ends or after 2 s, whichever comes first.
        // Because the socket is the timer's context, the timer does nothing if the socket is
        // already gone.
        QTimer::singleShot(kCloseGraceMs, socket, &QObject::deleteLater);
        socket->close(QWebSocketProtocol::CloseCodeNormal, closeReason);
    } else {
        // A socket that is still connecting, or already broken, is aborted at once.
        socket->abort();
        socket->deleteLater();
    }
}

void RealtimeClient::closeWhenIdle() {
    // A channel that was subscribed again in the meantime keeps the socket.
    if (anyChannelWanted()) return;
    // A pending reconnect is stopped and the back-off reset even when there is no socket.
    m_reconnectTimer.stop();
    m_reconnectAttempt = 0;
    if (!m_socket) return;
    dropSocket({});
    // The same clean-up as onSocketLost(), except that no reconnect is scheduled.
    const bool wasConnected = std::exchange(m_connected, false);
    m_heartbeatTimer.stop();
    m_pendingHeartbeat.clear();
    for (RealtimeChannel* channel : std::as_const(m_channels))
        channel->onSocketLost();
    if (wasConnected) Q_EMIT connectionChanged(false);
}

QCoro::Task<> RealtimeClient::refreshAfterExpiredToken(QString token, QString reason,
                                                       QPointer<RealtimeChannel> channel) {
    // self records whether the client was destroyed while the coroutine was suspended.
    QPointer<RealtimeClient> self(this);
    bool renewed = false;
    try {
        renewed = co_await m_client.auth().recoverFromRejectedToken(token);
    } catch (const std::exception&) {
        renewed = false;
    }
    // If the channel was removed or the client destroyed during the refresh, the result is
    // dropped.
    if (!self || !channel) co_return;
    channel->onExpiredTokenHandled(renewed, reason);
}

} // namespace supabase
