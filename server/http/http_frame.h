#pragma once

// The HTTP listener: one catch-all handler on QtHttpServer that turns each request into
// an HttpExchange, asks the handler for the answer, writes it back and logs one line.
// Websocket upgrades on the same port are handed to the upgrade handler.

#include "core/api_types.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <functional>
#include <memory>

class QWebSocket;

namespace server {

struct HttpExchange {
    QByteArray method;   // upper case
    QString path;        // percent-decoded
    QByteArray rawQuery; // undecoded, without '?'
    HeaderList headers;  // names lower case
    QByteArray body;
};

class HttpFrame : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<ApiResponse(const HttpExchange&)>;
    using UpgradeHandler = std::function<void(std::unique_ptr<QWebSocket>)>;
    using LogSink = std::function<void(const QString& line)>;

    explicit HttpFrame(Handler handler, QObject* parent = nullptr);

    void setUpgradeHandler(UpgradeHandler handler) { m_upgradeHandler = std::move(handler); }
    void setLogSink(LogSink sink) { m_logSink = std::move(sink); }

    // Stops accepting connections (open ones finish on their own).
    void close();

    // One log line: method, path with query parameter names only (values may hold keys), status, time.
    static QString logLine(const QByteArray& method, const QString& path, const QByteArray& rawQuery,
                           int status, double millis);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void acceptWebSockets();

    Handler m_handler;
    UpgradeHandler m_upgradeHandler;
    LogSink m_logSink;
};

} // namespace server
