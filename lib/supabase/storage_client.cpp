/*
 * Builds and sends storage requests. Uploads from bytes or from a device share one request builder
 * and one sender, removal sends a JSON list, and public addresses are computed without any
 * request. Every call goes through AuthClient::sendAuthorized with storageCallRejectedAsExpired as
 * the test for an expired token. Any answer outside success is turned into a StorageError and
 * thrown.
 */
#include "supabase/storage_client.h"

#include "supabase/auth_client.h"
#include "supabase/error_parsing.h"
#include "supabase/http_transport.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace supabase {

namespace {

// Storage answers token errors as 400 with code InvalidJWT; "jwt expired" is the one a refresh cures.
bool storageCallRejectedAsExpired(const HttpResponse& response) {
    // Both conditions must hold: a 400 InvalidJWT whose message does not mention expiry (a bad
    // signature, say) returns false, so a refresh is not tried for it.
    if (response.ok()) return false;
    const StorageError error = storageErrorFrom(response.status, response.body);
    return (error.code() == u"InvalidJWT"_s || error.status() == 401 || error.status() == 403) &&
           error.message().contains(u"expired"_s, Qt::CaseInsensitive);
}

} // namespace

StorageClient::StorageClient(HttpTransport& http, AuthClient& auth)
    : m_http(http)
    , m_auth(auth) {}

QString StorageClient::normalizePath(const QString& path) {
    // Only empty pieces are dropped; "." and ".." pieces stay as they are.
    return path.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

PreparedRequest StorageClient::uploadRequest(const QString& bucket, const QString& objectPath,
                                             QString contentType, bool upsert, QString cacheControl) const {
    if (contentType.isEmpty()) {
        // Only the extension is consulted, never the content: "photo.png" gives image/png. An
        // unknown extension yields the database's default type, which is replaced by
        // application/octet-stream.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(objectPath, QMimeDatabase::MatchExtension);
        contentType = type.isDefault() ? u"application/octet-stream"_s : type.name();
    }
    // A bare number becomes a max-age: "3600" gives "max-age=3600". A value already holding '=',
    // such as "public, max-age=60", is sent unchanged.
    if (!cacheControl.isEmpty() && !cacheControl.contains(u'=')) cacheControl = u"max-age="_s + cacheControl;

    PreparedRequest request;
    request.method = "POST";
    request.url = m_http.endpoint(u"/storage/v1/object/"_s + bucket + u'/' + objectPath);
    request.setHeader("Content-Type", contentType.toUtf8());
    request.setHeader("x-upsert", upsert ? "true" : "false");
    if (!cacheControl.isEmpty()) request.setHeader("cache-control", cacheControl.toUtf8());
    return request;
}

QCoro::Task<QString> StorageClient::sendUpload(QString bucket, QString objectPath, PreparedRequest request) {
    const HttpResponse response =
        co_await m_auth.sendAuthorized(std::move(request), storageCallRejectedAsExpired);
    if (!response.ok()) throw storageErrorFrom(response.status, response.body);
    // The answer's Key is preferred; when the body has none, the key is built from the bucket and
    // the normalised path.
    const QString key = QJsonDocument::fromJson(response.body).object().value("Key"_L1).toString();
    co_return key.isEmpty() ? bucket + u'/' + objectPath : key;
}

QCoro::Task<QString> StorageClient::upload(QString bucket, QString path, QByteArray bytes,
                                           QString contentType, bool upsert, QString cacheControl) {
    const QString objectPath = normalizePath(path);
    PreparedRequest request = uploadRequest(bucket, objectPath, contentType, upsert, cacheControl);
    request.body = std::move(bytes);
    co_return co_await sendUpload(bucket, objectPath, std::move(request));
}

QCoro::Task<QString> StorageClient::uploadDevice(QString bucket, QString path,
                                                 std::shared_ptr<QIODevice> device, QString contentType,
                                                 bool upsert, QString cacheControl) {
    const QString objectPath = normalizePath(path);
    PreparedRequest request = uploadRequest(bucket, objectPath, contentType, upsert, cacheControl);
    request.bodyDevice = std::move(device);
    co_return co_await sendUpload(bucket, objectPath, std::move(request));
}

QUrl StorageClient::getPublicUrl(const QString& bucket, const QString& path) const {
    return m_http.endpoint(u"/storage/v1/object/public/"_s + bucket + u'/' + normalizePath(path));
}

QCoro::Task<QJsonArray> StorageClient::remove(QString bucket, QStringList paths) {
    QJsonArray prefixes;
    for (const QString& path : std::as_const(paths))
        prefixes.append(normalizePath(path));

    PreparedRequest request;
    request.method = "DELETE";
    request.url = m_http.endpoint(u"/storage/v1/object/"_s + bucket);
    request.setHeader("Content-Type", "application/json");
    // The body is {"prefixes": [...]}, with each path normalised the same way uploads are.
    request.body = QJsonDocument(QJsonObject{{u"prefixes"_s, prefixes}}).toJson(QJsonDocument::Compact);

    const HttpResponse response =
        co_await m_auth.sendAuthorized(std::move(request), storageCallRejectedAsExpired);
    if (!response.ok()) throw storageErrorFrom(response.status, response.body);
    // An answer that is not a JSON array gives an empty array.
    co_return QJsonDocument::fromJson(response.body).array();
}

} // namespace supabase
