#pragma once

// Object storage: raw uploads, public addresses and removal.

#include "supabase/prepared_request.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

class QIODevice;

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
    // The same with the bytes read from `device` (open for reading, of known size) in pieces while they
    // are sent, so that a large file is never held in memory whole.
    QCoro::Task<QString> uploadDevice(QString bucket, QString path, std::shared_ptr<QIODevice> device,
                                      QString contentType = {}, bool upsert = false,
                                      QString cacheControl = QStringLiteral("3600"));

    // Address anyone can read the object at; no request is made.
    QUrl getPublicUrl(const QString& bucket, const QString& path) const;

    // Removes the objects; returns the removed ones (missing paths are simply absent).
    QCoro::Task<QJsonArray> remove(QString bucket, QStringList paths);

    // "/a//b/" -> "a/b"
    static QString normalizePath(const QString& path);

private:
    // The upload's request without its body, for `objectPath` already normalised.
    PreparedRequest uploadRequest(const QString& bucket, const QString& objectPath, QString contentType,
                                  bool upsert, QString cacheControl) const;
    QCoro::Task<QString> sendUpload(QString bucket, QString objectPath, PreparedRequest request);

    HttpTransport& m_http;
    AuthClient& m_auth;
};

} // namespace supabase
