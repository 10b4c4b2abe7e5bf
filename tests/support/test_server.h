#pragma once

// An in-process pimbrook-server for tests: a BackendServer on 127.0.0.1 with a free port
// and a fresh temporary data folder, running in the test's own thread and event loop
// (wait with QCoro::waitFor or QTRY_*, never with a call that blocks the loop).
// Schools, users and rows are written through the data API as the service role, so the
// schema's validation applies. Failures throw std::runtime_error with the server's answer.
// From the first TestServer on, the process hashes passwords at argon2's least cost.

#include "app/backend_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>

namespace testsupport {

struct SeededUser {
    QString id, email, password, schoolId, role;
};

// One answer received over real HTTP.
struct HttpReply {
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // names lower case

    QByteArray header(const QByteArray& lowerName) const;
    QJsonObject object() const; // the body as a JSON object (empty when it is not one)
    QJsonArray array() const;
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// A request body of one JSON object.
inline QByteArray jsonBody(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

class TestServer {
public:
    TestServer(); // starts a BackendServer on 127.0.0.1 port 0 with a fresh temporary data folder
    explicit TestServer(const server::ServerSettings& settings);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    QUrl url() const; // http://127.0.0.1:<port>
    QString anonKey() const;
    QString serviceKey() const;
    server::BackendServer& backend(); // a new object after restart()
    QString dataDir() const;
    // The objects of `bucket` on the server's disk, one name per stored file: a version file
    // ("<name>.<random>.v") counts under its object's name, so a left-behind version shows twice.
    QStringList storedObjects(const QString& bucket) const;
    // Every object of the bucket, in its folders too, by its path ("S1/1740990000000.pdf").
    QStringList storedPaths(const QString& bucket) const;

    QString createSchool(const QString& name, const QString& id = {}); // school_tenants row; returns its id
    SeededUser createUser(const QString& schoolId, const QString& role, const QString& email,
                          const QString& password = QStringLiteral("password123"), bool approved = true,
                          const QJsonObject& extraProfileColumns = {}); // account + profile
    void seed(const QString& table, const QJsonArray& rows); // service-role upsert; throws on error
    QJsonArray rows(const QString& table, const QString& rawQuery = {}); // service-role select
    QString signIn(const SeededUser& user); // access token via the password grant
    QJsonObject signInSession(const QString& email, const QString& password); // the whole session JSON
    void restart(); // stop, start again on the same port

    // Where the request log lines go (stderr when none); kept across restart().
    void setLogSink(std::function<void(const QString&)> sink);
    // Requests answered so far, over HTTP here or through a test front (which calls countAnswer()).
    int answered() const { return m_answered; }
    void countAnswer() { ++m_answered; }

    // Sends one request over loopback with QNetworkAccessManager and waits for it while the
    // event loop keeps running (the server answers on this thread). `pathAndQuery` is sent as
    // written, e.g. "/rest/v1/children?select=*". No header is added.
    HttpReply send(const QByteArray& method, const QString& pathAndQuery, const HttpHeaders& headers = {},
                   const QByteArray& body = {});
    // apikey = anon key; Authorization = Bearer `token` (the anon key when empty); JSON content type.
    HttpHeaders headersFor(const QString& token = {}) const;
    // The same request as the HTTP layer hands it to BackendServer::serve, from loopback.
    server::HttpExchange exchange(const QByteArray& method, const QString& path,
                                  const QByteArray& rawQuery = {}, const QString& token = {},
                                  const QByteArray& body = {}) const;

private:
    void start(quint16 port);

    server::ServerSettings m_settings;
    QTemporaryDir m_dir;
    std::unique_ptr<server::BackendServer> m_backend;
    quint16 m_port = 0;
    int m_answered = 0;
    std::function<void(const QString&)> m_logSink;
};

} // namespace testsupport
