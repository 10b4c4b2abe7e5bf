#pragma once

// One realtime socket: decodes its frames, keeps its channels and answers joins,
// heartbeats, token updates and leaves; the hub hands it every committed change.
// Sending never waits: frames queue in the socket, and a subscriber whose queue grows
// past the hub's limit is dropped. Frames it makes itself go straight to the connection the
// websocket speaks over (its wire), whole, as the websocket's own do.

#include "realtime/phoenix_message.h"
#include "realtime/realtime_channel.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QWebSocket>
#include <functional>
#include <memory>

namespace server {

class ChangeEvent;
class RealtimeHub;
class WebSocketText;

class RealtimeConnection : public QObject {
    Q_OBJECT
public:
    using ReadCheck = std::function<bool(RealtimeChannel&)>;

    // `wire`: the connection `socket` speaks over, or null when unknown (the websocket then frames
    // each message itself).
    RealtimeConnection(RealtimeHub& hub, std::unique_ptr<QWebSocket> socket, QTcpSocket* wire, PhoenixVsn vsn,
                       QByteArray apiKey);
    ~RealtimeConnection() override;

    // Sends `event` on every channel with a binding it matches, when `mayRead` allows the
    // channel's caller to read the row (it may refresh the channel's kept access context).
    void deliver(ChangeEvent& event, qint64 nowSecs, const ReadCheck& mayRead);
    // Closes, with a system error, the channels whose token has expired or whose session has ended.
    void closeExpiredChannels(qint64 nowSecs);
    qint64 idleMillis() const { return m_lastSeen.elapsed(); }
    void close(QWebSocketProtocol::CloseCode code, const QString& reason);
    int channelCount() const { return int(m_channels.size()); }

Q_SIGNALS:
    void finished(server::RealtimeConnection* connection);

private:
    void onText(const QString& text);
    void handle(const PhoenixMessage& message);
    void join(const PhoenixMessage& message);
    void updateToken(RealtimeChannel& channel, const PhoenixMessage& message);
    void leave(const PhoenixMessage& message);
    void reply(const PhoenixMessage& message, const QString& status, const QJsonObject& response);
    void push(const RealtimeChannel& channel, const QString& event, const QJsonObject& payload);
    void systemError(const RealtimeChannel& channel, const QString& text);
    void dropChannel(const QString& topic); // system error already sent: phx_close and forget
    void send(const QByteArray& text);
    void send(const WebSocketText& text);

    RealtimeHub& m_hub;
    std::unique_ptr<QWebSocket> m_socket;
    QPointer<QTcpSocket> m_wire; // owned by the websocket
    PhoenixVsn m_vsn;
    QByteArray m_apiKey;
    QHash<QString, RealtimeChannel> m_channels; // by topic
    QElapsedTimer m_lastSeen;
    bool m_finished = false;
};

} // namespace server
