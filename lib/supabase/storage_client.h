#pragma once

// Object storage: raw uploads, public addresses and removal.

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace supabase {

class AuthClient;
class HttpTransport;

class StorageClient {
public:
    StorageClient(HttpTransport& http, AuthClient& auth);

    // Stores `bytes` at `path` in `bucket` and returns the object key "<bucket>/<path>". An empty
    // content type is guessed from the extension (else application/octet-stream); `cacheControl`
    // is seconds ("3600") or a full header value. Without `upsert` an existing object fails with
    // StorageError 409 "ResourceAlreadyExists".
    QCoro::Task<QString> upload(QString bucket, QString path, QByteArray bytes, QString contentType = {},
                                bool upsert = false, QString cacheControl = QStringLiteral("3600"));

    // Address anyone can read the object at; no request is made.
    QUrl getPublicUrl(const QString& bucket, const QString& path) const;

    // Removes the objects; returns the removed ones (missing paths are simply absent).
    QCoro::Task<QJsonArray> remove(QString bucket, QStringList paths);

    // "/a//b/" -> "a/b"
    static QString normalizePath(const QString& path);

private:
    HttpTransport& m_http;
    AuthClient& m_auth;
};

} // namespace supabase
