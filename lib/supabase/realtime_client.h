#pragma once

// The realtime socket of a SupabaseClient: one websocket
// (ws(s)://…/realtime/v1/websocket?apikey=<anon>&vsn=1.0.0) shared by all channels,
// opened when a channel subscribes and closed when the last channel goes. It sends a
// heartbeat every 25 s, reconnects after a lost connection with back-off (1 s, 2 s, 5 s,
// then 10 s) and rejoins its channels, and pushes every new access token to them.
//
//   RealtimeStream* fees = client.realtime().stream(u"school_fees"_s, u"id"_s, u"school_id"_s, schoolId);
//   connect(fees, &RealtimeStream::rowsChanged, this, [](const QJsonArray& rows) {…});
//   …
//   delete fees; // leaves the channel

#include "supabase/realtime_channel.h"
#include "supabase/realtime_row_list.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <optional>

class QWebSocket;

namespace supabase {

class RealtimeStream;
class SupabaseClient;

struct RealtimeTiming {
    std::chrono::milliseconds heartbeatInterval{25000};
    std::chrono::milliseconds joinTimeout{10000};
    // Delay before the n-th retry (reconnect, rejoin); the last one repeats.
    QList<std::chrono::milliseconds> backoff{std::chrono::milliseconds(1000), std::chrono::milliseconds(2000),
                                             std::chrono::milliseconds(5000),
                                             std::chrono::milliseconds(10000)};

    std::chrono::milliseconds backoffDelay(int attempt) const;
};

class RealtimeClient : public QObject {
    Q_OBJECT

public:
    // Takes the address, the anon key and the access token of `client`, and follows its token changes.
    explicit RealtimeClient(SupabaseClient& client, QObject* parent = nullptr);
    ~RealtimeClient() override;

    void setTiming(const RealtimeTiming& timing) { m_timing = timing; }
    const RealtimeTiming& timing() const { return m_timing; }

    // A new channel on topic "realtime:<name>", owned by this client.
    RealtimeChannel* channel(const QString& name);
    // Leaves the channel when joined and deletes it (later, so it may be called from its signals).
    void removeChannel(RealtimeChannel* channel);
    QList<RealtimeChannel*> channels() const { return m_channels; }
    // "<prefix>:<n>" with n counting up per client, so topics never repeat.
    QString uniqueChannelName(const QString& prefix) {
        return prefix + u':' + QString::number(m_topicCounter++);
    }

    // A live list of the rows of `table` whose `eqColumn` equals `eqValue` (see RealtimeStream).
    // The caller owns the stream; deleting it leaves its channel.
    RealtimeStream* stream(const QString& table, const QStringList& primaryKey, const QString& eqColumn,
                           const QString& eqValue, std::optional<StreamOrder> order = std::nullopt,
                           std::optional<int> limit = std::nullopt);

    // The token joins carry: the user's access token, or the anon key. A change is pushed to every
    // joined channel. Follows the auth client's token changes by itself.
    void setAccessToken(const QString& token);
    const QString& accessToken() const { return m_accessToken; }

    bool isConnected() const { return m_connected; }
    QUrl socketUrl() const;

    SupabaseClient& supabase() { return m_client; }

Q_SIGNALS:
    void connectionChanged(bool connected);

private:
    friend class RealtimeChannel;

    // For channels.
    QString makeRef();
    bool send(const PhoenixMessage& message);
    void ensureConnected();
    // A join refused `token` as expired: refreshes it, then lets the channel rejoin or report `reason`.
    QCoro::Task<> refreshAfterExpiredToken(QString token, QString reason, QPointer<RealtimeChannel> channel);

    void openSocket();
    void onConnected();
    void onText(const QString& text);
    void onSocketLost(QWebSocket* socket);
    void dropSocket(const QString& closeReason);
    void onHeartbeat();
    void closeWhenIdle();
    bool anyChannelWanted() const;

    SupabaseClient& m_client;
    RealtimeTiming m_timing;
    QString m_accessToken;
    QList<RealtimeChannel*> m_channels;
    QWebSocket* m_socket = nullptr;
    bool m_connected = false;
    quint64 m_ref = 0;
    quint64 m_topicCounter = 0;
    QString m_pendingHeartbeat;
    int m_reconnectAttempt = 0;
    QTimer m_heartbeatTimer;
    QTimer m_reconnectTimer;
    QTimer m_idleTimer;
};

} // namespace supabase
