#pragma once

// The realtime endpoint "/realtime/v1/websocket": takes the websocket upgrades of the HTTP
// port, keeps the connections, and publishes every committed row change to the channels
// whose bindings match it and whose token's caller may read the row.

#include "auth/jwt_codec.h"
#include "core/row_change.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <memory>

class QTcpSocket;
class QWebSocket;

namespace server {

class RestApi;
class RealtimeConnection;

struct RealtimeSettings {
    int housekeepingMs = 5000;                  // how often expired tokens and silent sockets are checked
    int idleTimeoutMs = 60000;                  // a socket silent this long is closed
    qint64 maxPendingBytes = 8LL * 1024 * 1024; // unsent bytes beyond which a subscriber is dropped
};

class RealtimeHub : public QObject {
    Q_OBJECT
public:
    RealtimeHub(RestApi& rest, const JwtCodec& jwt, RealtimeSettings settings = {},
                QObject* parent = nullptr);
    ~RealtimeHub() override;

    void setSettings(const RealtimeSettings& settings);
    const RealtimeSettings& settings() const { return m_settings; }

    // Takes an upgraded socket (and the connection it speaks over, when known); closes it at once
    // (with the reason) unless its path is the realtime endpoint and its `apikey` URL parameter is
    // one of the server's keys.
    void accept(std::unique_ptr<QWebSocket> socket, QTcpSocket* wire = nullptr);
    // Publishes one committed change (the data API's change sink).
    void publish(const RowChange& change);
    // Closes every socket (the server stops listening).
    void closeAll();
    // Runs the expiry, ended-session and idle checks now (the timer runs them every housekeepingMs).
    void housekeep();

    int connectionCount() const { return int(m_connections.size()); }

    const JwtCodec& jwt() const { return m_jwt; }

private:
    void refuse(std::unique_ptr<QWebSocket> socket, const QString& reason);
    void remove(RealtimeConnection* connection);

    RestApi& m_rest;
    const JwtCodec& m_jwt;
    RealtimeSettings m_settings;
    QList<RealtimeConnection*> m_connections; // children of the hub
    QTimer m_housekeeping;
};

} // namespace server
