#pragma once

// The server's transport-neutral request and response. The HTTP frame turns a
// QHttpServerRequest into an ApiRequest (after the gateway has checked the key and
// the token) and writes an ApiResponse back; the services below it never see Qt's
// HTTP types, so tests can drive them directly.

#include "core/body_stream.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

namespace server {

// Who is calling, as proved by the token (never by anything else in the request).
struct Caller {
    enum class Role { Anon, Authenticated, Service };
    Role role = Role::Anon;
    QString userId;    // token `sub` when Authenticated
    QString email;     // token `email` when Authenticated
    QString sessionId; // token `session_id` when Authenticated

    bool isAnon() const { return role == Role::Anon; }
    bool isService() const { return role == Role::Service; }
    bool isUser() const { return role == Role::Authenticated; }
};

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct ApiRequest {
    QByteArray method;   // "GET", "POST", "PATCH", "DELETE", "PUT"
    QString path;        // path below the service prefix, e.g. "children" or "rpc/get_next_invoice_number"
    QByteArray rawQuery; // undecoded query string, without '?'
    HeaderList headers;  // names lower-cased
    QByteArray body;
    Caller caller;

    // First value of a header (name in lower case); empty when absent.
    QByteArray header(const QByteArray& lowerName) const {
        for (const auto& [name, value] : headers)
            if (name == lowerName) return value;
        return {};
    }
    // All values of a header, for headers that may repeat (Prefer).
    QList<QByteArray> headerValues(const QByteArray& lowerName) const {
        QList<QByteArray> values;
        for (const auto& [name, value] : headers)
            if (name == lowerName) values.append(value);
        return values;
    }
};

struct ApiResponse {
    int status = 200;
    HeaderList headers;
    QByteArray body;
    // Set when the body is still being produced: it follows through the stream, and `body` is unused.
    std::shared_ptr<StreamedBody> stream;

    static ApiResponse json(int status, const QJsonValue& value,
                            QByteArray contentType = QByteArrayLiteral("application/json; charset=utf-8")) {
        ApiResponse r;
        r.status = status;
        r.headers.append({QByteArrayLiteral("content-type"), std::move(contentType)});
        r.body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                 : value.isObject()
                     ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                     : QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        return r;
    }
    static ApiResponse empty(int status) {
        ApiResponse r;
        r.status = status;
        return r;
    }
};

} // namespace server
