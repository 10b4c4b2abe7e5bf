/*
 * Accepts or refuses realtime websocket upgrades, keeps the accepted connections in a list and
 * fans committed row changes out to them. Each RealtimeConnection reports its end through
 * `finished`, which removes it from the list and deletes it later, so any loop that closes or
 * delivers works on a copy of the list. A timer runs the housekeeping pass, which closes silent
 * sockets and lets the other connections close their expired channels. Publishing builds one
 * ChangeEvent per change and shares one read decision per caller across every connection.
 */
#include "realtime/realtime_hub.h"

#include "http/gateway.h"
#include "realtime/change_event.h"
#include "realtime/realtime_connection.h"
#include "rest/rest_api.h"

#include <QDateTime>
#include <QHash>
#include <QUrlQuery>
#include <QWebSocket>

using namespace Qt::StringLiterals;

namespace server {

namespace {

const QString kEndpointPath = u"/realtime/v1/websocket"_s;

// An absent vsn and any "1." version map to V1, "2." to V2; anything else, such as "3.0", has no
// value and the upgrade is refused.
std::optional<PhoenixVsn> vsnOf(const QString& text) {
    if (text.isEmpty() || text.startsWith(u"1."_s)) return PhoenixVsn::V1;
    if (text.startsWith(u"2."_s)) return PhoenixVsn::V2;
    return std::nullopt;
}

} // namespace

RealtimeHub::RealtimeHub(RestApi& rest, const JwtCodec& jwt, RealtimeSettings settings, QObject* parent)
    : QObject(parent)
    , m_rest(rest)
    , m_jwt(jwt) {
    // Connected before setSettings starts the timer, so no timeout can fire without a handler.
    connect(&m_housekeeping, &QTimer::timeout, this, &RealtimeHub::housekeep);
    setSettings(settings);
}

// The list is emptied before the deletes, so a `finished` emitted while a connection is destroyed
// finds nothing in remove() and schedules no second delete.
RealtimeHub::~RealtimeHub() {
    const auto connections = m_connections;
    m_connections.clear();
    qDeleteAll(connections);
}

void RealtimeHub::setSettings(const RealtimeSettings& settings) {
    m_settings = settings;
    // Restarts the timer at the new interval, never below 10 ms: a housekeepingMs of 0 runs every
    // 10 ms.
    m_housekeeping.start(qMax(10, m_settings.housekeepingMs));
}

void RealtimeHub::accept(std::unique_ptr<QWebSocket> socket, QTcpSocket* wire) {
    const QUrl url = socket->requestUrl();
    const QUrlQuery query(url);
    if (url.path() != kEndpointPath && url.path() != kEndpointPath + u'/') {
        refuse(std::move(socket), u"no Route matched with those values"_s);
        return;
    }
    const QByteArray apiKey = query.queryItemValue(u"apikey"_s, QUrl::FullyDecoded).toUtf8();
    const auto vsn = vsnOf(query.queryItemValue(u"vsn"_s));
    QString refusal;
    // The checks run in order, so a socket with neither key nor valid vsn is told only that the
    // key is missing.
    if (apiKey.isEmpty())
        refusal = u"API key is missing"_s;
    else if (Gateway(m_jwt).checkApiKey(apiKey))
        refusal = u"Invalid API key"_s;
    else if (!vsn)
        refusal = u"Unsupported vsn"_s;
    if (!refusal.isEmpty()) {
        refuse(std::move(socket), refusal);
        return;
    }
    // The connection now owns the socket; the hub keeps it in the list until its `finished` signal
    // arrives.
    auto* connection = new RealtimeConnection(*this, std::move(socket), wire, *vsn, apiKey);
    connect(connection, &RealtimeConnection::finished, this, &RealtimeHub::remove);
    m_connections.append(connection);
}

void RealtimeHub::refuse(std::unique_ptr<QWebSocket> socket, const QString& reason) {
    // The HTTP layer has already completed the upgrade, so the refusal is a close frame. The
    // socket lives until the close is done (or a few seconds at most) so that the frame leaves.
    QWebSocket* raw = socket.release();
    // Parented to the hub, so a refused socket still open is deleted along with the hub.
    raw->setParent(this);
    connect(raw, &QWebSocket::disconnected, raw, &QObject::deleteLater);
    // The timer runs in the socket's context, so once the socket is gone the timer never fires.
    QTimer::singleShot(5000, raw, [raw] {
        raw->abort();
        raw->deleteLater();
    });
    raw->close(QWebSocketProtocol::CloseCodePolicyViolated, reason);
}

void RealtimeHub::remove(RealtimeConnection* connection) {
    // Only a connection still in the list is deleted, which keeps a repeated `finished` from
    // deleting it twice; deleteLater because the call comes from the connection's own signal.
    if (m_connections.removeOne(connection)) connection->deleteLater();
}

void RealtimeHub::closeAll() {
    // A copy, since a close may end a connection and remove it from the list during the loop.
    const auto connections = m_connections;
    for (auto* connection : connections)
        connection->close(QWebSocketProtocol::CloseCodeGoingAway, u"server stopping"_s);
}

void RealtimeHub::housekeep() {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const auto connections = m_connections;
    for (auto* connection : connections) {
        // With idleTimeoutMs 60000, a socket idle for 60001 ms is closed; otherwise only its
        // expired or ended channels are.
        if (connection->idleMillis() > m_settings.idleTimeoutMs)
            connection->close(QWebSocketProtocol::CloseCodeNormal, u"idle timeout"_s);
        else
            connection->closeExpiredChannels(now);
    }
}

void RealtimeHub::publish(const RowChange& change) {
    // With no subscribers or an unknown table there is nothing to deliver and no event is built.
    if (m_connections.isEmpty()) return;
    const TableDef* table = Schema::instance().table(change.table);
    if (!table) return;
    try {
        ChangeEvent event(change, *table, QDateTime::currentDateTimeUtc());
        // One access decision per caller and change, however many channels it holds.
        QHash<QString, bool> verdicts;
        const RealtimeConnection::ReadCheck mayRead = [&](RealtimeChannel& channel) {
            const Caller& caller = channel.token.caller;
            // A session ended since the join (a sign-out elsewhere, an account reused) hears nothing more.
            if (m_jwt.isSessionEnded(caller.sessionId)) return false;
            // Callers with the same role and user id, e.g. role 2 and "u7" as "2:u7", share one
            // canRead verdict for this change, while the ended-session check above still runs for
            // every channel.
            const QString key = QString::number(int(caller.role)) + u':' + caller.userId;
            auto it = verdicts.constFind(key);
            if (it != verdicts.constEnd()) return *it;
            const bool readable = m_rest.canRead(channel.access, caller, change.table, event.subjectRow());
            verdicts.insert(key, readable);
            return readable;
        };
        // One timestamp for the whole publication, so every connection judges token expiry against
        // the same instant.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const auto connections = m_connections; // a dropped subscriber leaves the list meanwhile
        for (auto* connection : connections)
            connection->deliver(event, now, mayRead);
    } catch (const std::exception& error) {
        // The write has committed; a failed publication must not turn it into an error.
        qWarning("realtime: cannot publish a change of %s: %s", qPrintable(change.table), error.what());
    }
}

} // namespace server
