#include "http/http_frame.h"

#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>
#include <cstdio>

namespace server {

namespace {

QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QByteArrayLiteral("GET");
    case QHttpServerRequest::Method::Put:
        return QByteArrayLiteral("PUT");
    case QHttpServerRequest::Method::Delete:
        return QByteArrayLiteral("DELETE");
    case QHttpServerRequest::Method::Post:
        return QByteArrayLiteral("POST");
    case QHttpServerRequest::Method::Head:
        return QByteArrayLiteral("HEAD");
    case QHttpServerRequest::Method::Options:
        return QByteArrayLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch:
        return QByteArrayLiteral("PATCH");
    default:
        return {};
    }
}

void writeToStderr(const QString& line) {
    const QByteArray utf8 = line.toUtf8();
    std::fprintf(stderr, "%s\n", utf8.constData());
}

bool isWebSocketUpgrade(const QHttpServerRequest& request) {
    const QByteArray upgrade = request.value(QByteArrayLiteral("upgrade"));
    return upgrade.compare(QByteArrayLiteral("websocket"), Qt::CaseInsensitive) == 0;
}

} // namespace

HttpFrame::HttpFrame(Handler handler, QObject* parent)
    : QAbstractHttpServer(parent)
    , m_handler(std::move(handler))
    , m_logSink(writeToStderr) {
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &HttpFrame::acceptWebSockets);
}

void HttpFrame::close() {
    for (QTcpServer* server : servers())
        server->close();
}

QString HttpFrame::logLine(const QByteArray& method, const QString& path, const QByteArray& rawQuery,
                           int status, double millis) {
    QStringList names;
    for (const QByteArray& pair : rawQuery.split('&')) {
        if (pair.isEmpty()) continue;
        const QByteArray name = pair.left(pair.indexOf('=') < 0 ? pair.size() : pair.indexOf('='));
        names.append(QUrl::fromPercentEncoding(name));
    }
    QString target = path;
    if (!names.isEmpty()) target += u'?' + names.join(QStringLiteral("=…&")) + QStringLiteral("=…");
    return QStringLiteral("%1 %2 %3 %4ms")
        .arg(QString::fromLatin1(method), target, QString::number(status), QString::number(millis, 'f', 1));
}

bool HttpFrame::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // A websocket upgrade must be taken (true) with nothing written: Qt then completes the
    // handshake and hands the socket to acceptWebSockets().
    if (isWebSocketUpgrade(request)) return true;
    // Answers go out in several writes; without this, Nagle's algorithm holds the last
    // segment back until the client's delayed ACK (~40 ms on loopback).
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QElapsedTimer timer;
    timer.start();

    HttpExchange exchange;
    exchange.method = methodName(request.method());
    exchange.path = request.url().path(QUrl::FullyDecoded);
    exchange.rawQuery = request.url().query(QUrl::FullyEncoded).toLatin1();
    for (const auto& [name, value] : request.headers())
        exchange.headers.append({name.toLower(), value});
    exchange.body = request.body();

    ApiResponse response;
    if (exchange.method.isEmpty()) {
        response = ApiResponse::json(
            405, QJsonObject{{QStringLiteral("message"), QStringLiteral("Method not allowed")}});
    } else {
        response = m_handler(exchange);
    }

    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    bool hasType = false;
    for (const auto& [name, value] : response.headers) {
        hasType = hasType || name == "content-type";
        responder.writeHeader(name, value);
    }
    const bool noBody = response.status == 204 || response.status == 304 || exchange.method == "HEAD";
    if (!hasType && !response.body.isEmpty())
        responder.writeHeader("content-type", "application/octet-stream");
    responder.writeHeader("content-length",
                          QByteArray::number(response.status == 204 ? 0 : response.body.size()));
    responder.writeBody(noBody ? QByteArray() : response.body);

    if (m_logSink)
        m_logSink(logLine(exchange.method, exchange.path, exchange.rawQuery, response.status,
                          static_cast<double>(timer.nsecsElapsed()) / 1e6));
    return true;
}

void HttpFrame::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Never reached: handleRequest takes every request.
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

void HttpFrame::acceptWebSockets() {
    while (hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
        if (m_upgradeHandler)
            m_upgradeHandler(std::move(socket));
        else
            socket->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("not available"));
    }
}

} // namespace server
