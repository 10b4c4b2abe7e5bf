#pragma once

// The HTTP listener: reads HTTP/1.1 requests from the socket itself, so that every request
// is bounded before it costs anything: its headers by size and time, its body by the limit
// the admission check names once the headers are in (a declared length over it, a bad key,
// are answered before any body byte is read), idle keep-alive connections and connections
// per address by the limits. Each request becomes an HttpExchange for the handler, which
// may answer at once or later (work done off the event loop); answers go back in order.
// Websocket upgrades on the same port are handed to the upgrade handler. With I/O threads,
// the connections live on them and only the handler, the upgrades and the log stay on the
// listener's thread.

#include "core/api_types.h"
#include "http/http_limits.h"
#include "http/io_lane.h"
#include "http/wake_window.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QTcpServer;
class QWebSocket;
class QWebSocketServer;

namespace server {

class HttpConnection;

struct HttpExchange {
    QByteArray method;   // upper case
    QString path;        // percent-decoded
    QByteArray rawQuery; // undecoded, without '?'
    HeaderList headers;  // names lower case
    QByteArray body;
    QHostAddress peer; // the client's address (null for in-process calls)
};

class HttpFrame : public QObject {
    Q_OBJECT
public:
    // Called once per request, on this thread, at once or later; later calls for a
    // connection that has gone away are ignored.
    using Reply = std::function<void(ApiResponse)>;
    using Handler = std::function<void(HttpExchange, Reply)>;
    // What a request may send, decided from its headers alone (the exchange has no body yet).
    struct Admission {
        std::optional<ApiResponse> refusal; // answered at once, and the connection closed
        qint64 bodyLimit = 0;
    };
    using Admit = std::function<Admission(const HttpExchange& head)>;
    // The websocket, and the connection it speaks over (null when it could not be told).
    using UpgradeHandler = std::function<void(std::unique_ptr<QWebSocket> socket, QTcpSocket* wire)>;
    using LogSink = std::function<void(const QString& line)>;

    using SyncHandler = std::function<ApiResponse(const HttpExchange&)>;
    // What an I/O thread may answer itself, on that thread, before a request crosses to the
    // handler's: true when it has taken the request (`reply` answers it, at once or later).
    using LaneStage = std::function<bool(const HttpExchange& exchange, const Reply& reply)>;

    HttpFrame(Handler handler, Admit admit, HttpLimits limits = {}, QObject* parent = nullptr);
    // Answers every request at once with `handler`, with no admission check (test fronts).
    explicit HttpFrame(SyncHandler handler, QObject* parent = nullptr);
    ~HttpFrame() override;

    // Returns the port bound (`port` 0 picks one), 0 on failure. With a TLS configuration every
    // connection is TLS (handshakes bounded as `HttpLimits::tlsHandshakes` says) before its first request is
    // read.
    quint16 listen(const QHostAddress& host, quint16 port,
                   const std::optional<QSslConfiguration>& tls = std::nullopt);
    // Stops accepting connections and drops the open ones.
    void close();

    void setUpgradeHandler(UpgradeHandler handler) { m_upgradeHandler = std::move(handler); }
    // Gives each I/O thread the stage `make` returns when called on that thread (before listen();
    // what the stage holds is dropped on its thread when the frame goes).
    void setLaneStage(const std::function<LaneStage()>& make);
    void setLogSink(LogSink sink) { m_logSink = std::move(sink); }
    // The handler's thread keeps polling for a moment (its WakeWindow): more work is expected soon.
    void keepAwake() { m_wakeWindow.keepAwake(); }
    const HttpLimits& limits() const { return m_limits; }

    // One log line: method, path with query parameter names only (values may hold keys), status, time.
    static QString logLine(const QByteArray& method, const QString& path, const QByteArray& rawQuery,
                           int status, double millis);
    // The body of a refusal for a body over the limit, readable by every client's error parser.
    static ApiResponse tooLarge();
    // The key limits are counted by for a client address (IPv4 clients of a dual-stack
    // socket count as their IPv4 address).
    static QString addressKey(const QHostAddress& address);

private:
    friend class HttpConnection;

    // Open sockets per client address, counted here and given back by whichever thread ends them.
    class AddressCounts {
    public:
        int value(const QString& key);
        void add(const QString& key);
        void release(const QString& key);

    private:
        std::mutex m_mutex;
        QHash<QString, int> m_counts;
    };

    struct Upgrading {
        QPointer<QTcpSocket> socket;
        QString key;
        QHostAddress address;
        quint16 port = 0;
    };

    std::function<void()> releaser(const QString& key) const;
    void sweepUpgrades();
    void acceptConnections();
    // From a connection, on its thread: the request goes to the handler on this thread.
    void handOff(HttpExchange exchange, Reply reply);
    void callHandler(HttpExchange exchange, const Reply& reply);
    void handOverUpgrade(QTcpSocket* socket);
    void acceptWebSockets();
    void log(const QString& line);

    Handler m_handler;
    Admit m_admit;
    HttpLimits m_limits;
    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<QWebSocketServer> m_websockets;
    // Open sockets (websockets included) per client address; shared with the sockets' end.
    std::shared_ptr<AddressCounts> m_perAddress;
    std::vector<std::unique_ptr<IoLane>> m_lanes;
    std::vector<LaneStage> m_stages; // one per lane, used on its thread only
    size_t m_nextLane = 0;
    WakeWindow m_wakeWindow;      // for the handler's thread (and the connections, without lanes)
    QList<Upgrading> m_upgrading; // handed to the websocket layer, not yet a websocket
    UpgradeHandler m_upgradeHandler;
    LogSink m_logSink;
};

} // namespace server
