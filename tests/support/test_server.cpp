#include "test_server.h"

#include "app/provisioning.h"
#include "auth/password_hasher.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <cstdio>
#include <stdexcept>

namespace testsupport {

namespace {

// The settings TestServer() uses: the ServerSettings defaults with only logRequests switched off.
server::ServerSettings quietSettings() {
    server::ServerSettings settings;
    settings.logRequests = false;
    return settings;
}

// The reply belongs to the unique_ptr and is freed when the coroutine ends. Header names are
// lower-cased so that HttpReply::header can match them. The status stays 0 when the reply carries
// no HTTP status code.
QCoro::Task<HttpReply> sendAsync(QNetworkAccessManager& manager, QNetworkRequest request, QByteArray method,
                                 QByteArray body) {
    // A custom "HEAD" verb would make the reply wait for a body that never comes.
    std::unique_ptr<QNetworkReply> reply(method == "HEAD" ? manager.head(request)
                                                          : manager.sendCustomRequest(request, method, body));
    co_await reply.get();
    HttpReply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        result.headers.append({name.toLower(), value});
    co_return result;
}

} // namespace

// Returns the first header with that name, or an empty array when there is none. The name must be
// given in lower case, because sendAsync stored every name lower-cased.
QByteArray HttpReply::header(const QByteArray& lowerName) const {
    for (const auto& [name, value] : headers)
        if (name == lowerName) return value;
    return {};
}

QJsonObject HttpReply::object() const {
    return QJsonDocument::fromJson(body).object();
}
QJsonArray HttpReply::array() const {
    return QJsonDocument::fromJson(body).array();
}

TestServer::TestServer()
    : TestServer(quietSettings()) {}

TestServer::TestServer(const server::ServerSettings& settings)
    : m_settings(settings) {
    // The tests seed and sign in hundreds of accounts; argon2 at the server's cost would take most of
    // their time. The server's own cost has a test of its own.
    server::PasswordHasher::setCost(server::PasswordCost::least());
    // The process-wide hashing cost is already lowered when this throws. Checking here keeps a
    // backend from ever starting over a folder that does not exist.
    if (!m_dir.isValid()) throw std::runtime_error("cannot create a temporary data folder");
    start(0);
}

TestServer::~TestServer() = default;

void TestServer::start(quint16 port) {
    m_backend = std::make_unique<server::BackendServer>(m_dir.path(), m_settings);
    m_backend->setLogSink([this](const QString& line) {
        // settle() watches this count: every log line the backend emits counts as one answer,
        // whether or not a sink is set.
        ++m_answered;
        if (m_logSink)
            m_logSink(line);
        else
            std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    });
    // Port 0 lets the system pick a free port. listen() returns the bound port, and the code
    // treats 0 as failure.
    m_port = m_backend->listen(QHostAddress::LocalHost, port);
    if (m_port == 0)
        throw std::runtime_error("the test server cannot listen on 127.0.0.1:" + std::to_string(port));
}

void TestServer::setLogSink(std::function<void(const QString&)> sink) {
    m_logSink = std::move(sink);
}

void TestServer::restart() {
    // The port is kept so that clients already pointing at url() reach the new backend. The same
    // data folder path is handed to it.
    const quint16 port = m_port;
    m_backend.reset();
    start(port);
}

QUrl TestServer::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}
QString TestServer::anonKey() const {
    return m_backend->anonKey();
}
QString TestServer::serviceKey() const {
    return m_backend->serviceKey();
}
server::BackendServer& TestServer::backend() {
    return *m_backend;
}
QString TestServer::dataDir() const {
    return m_dir.path();
}

QStringList TestServer::storedObjects(const QString& bucket) const {
    // Strips a trailing dot, 32 lowercase hex digits and ".v", so "a.pdf.<32 hex>.v" lists as
    // "a.pdf".
    static const QRegularExpression versionSuffix(QStringLiteral("\\.[0-9a-f]{32}\\.v$"));
    QStringList names;
    const QDir folder(QDir(dataDir()).filePath(QStringLiteral("storage/") + bucket));
    // Top-level files only, dotfiles included, sorted by name. A missing bucket folder gives an
    // empty list.
    for (QString name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        names.append(name.remove(versionSuffix));
    return names;
}

QStringList TestServer::storedPaths(const QString& bucket) const {
    static const QRegularExpression versionSuffix(QStringLiteral("\\.[0-9a-f]{32}\\.v$"));
    const QDir folder(QDir(dataDir()).filePath(QStringLiteral("storage/") + bucket));
    QStringList paths;
    // Walks the subfolders too and gives paths relative to the bucket. The list is sorted
    // afterwards because the iterator's order is not fixed.
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(folder.relativeFilePath(it.next()).remove(versionSuffix));
    paths.sort();
    return paths;
}

QString TestServer::createSchool(const QString& name, const QString& id) {
    return server::Provisioning(*m_backend).createSchool(name, id);
}

SeededUser TestServer::createUser(const QString& schoolId, const QString& role, const QString& email,
                                  const QString& password, bool approved,
                                  const QJsonObject& extraProfileColumns) {
    server::NewUser user;
    user.schoolId = schoolId;
    user.role = role;
    user.email = email;
    user.password = password;
    user.firstName = QStringLiteral("Test");
    // The last name is the role with every letter after the first lower-cased: "TEACHER" gives
    // "Teacher", and "parent" stays "parent".
    user.lastName = role.left(1) + role.mid(1).toLower();
    user.approved = approved;
    user.extraProfileColumns = extraProfileColumns;
    const QString id = server::Provisioning(*m_backend).createUser(user);
    // The email is handed back in the account store's normalized form, so later sign-ins use what
    // the server stored.
    return SeededUser{id, server::AccountStore::normalizeEmail(email), password, schoolId, role};
}

void TestServer::seed(const QString& table, const QJsonArray& rows) {
    server::Provisioning(*m_backend).upsertRows(table, rows);
}

QJsonArray TestServer::rows(const QString& table, const QString& rawQuery) {
    return server::Provisioning(*m_backend).select(table, rawQuery.toUtf8());
}

QJsonObject TestServer::signInSession(const QString& email, const QString& password) {
    server::HttpExchange exchange;
    exchange.method = QByteArrayLiteral("POST");
    exchange.path = QStringLiteral("/auth/v1/token");
    exchange.rawQuery = QByteArrayLiteral("grant_type=password");
    exchange.headers = {{QByteArrayLiteral("apikey"), anonKey().toLatin1()},
                        {QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json")}};
    exchange.body =
        QJsonDocument(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}})
            .toJson(QJsonDocument::Compact);
    // Goes through handle() in-process, without HTTP or waiting on the event loop. Any status
    // other than 200 throws with the status and the body.
    const server::ApiResponse response = m_backend->handle(exchange);
    if (response.status != 200)
        throw std::runtime_error("sign-in failed: HTTP " + std::to_string(response.status) + " " +
                                 response.body.toStdString());
    return QJsonDocument::fromJson(response.body).object();
}

QString TestServer::signIn(const SeededUser& user) {
    // Gives an empty string when the session has no access_token.
    return signInSession(user.email, user.password).value(QStringLiteral("access_token")).toString();
}

} // namespace testsupport

namespace testsupport {

HttpReply TestServer::send(const QByteArray& method, const QString& pathAndQuery, const HttpHeaders& headers,
                           const QByteArray& body) {
    QNetworkAccessManager manager;
    // A new manager is made for each call. waitFor keeps the event loop running, which the server
    // needs in order to answer on this same thread.
    QNetworkRequest request(QUrl(url().toString() + pathAndQuery, QUrl::TolerantMode));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    return QCoro::waitFor(sendAsync(manager, request, method, body));
}

HttpHeaders TestServer::headersFor(const QString& token) const {
    return {
        {QByteArrayLiteral("apikey"), anonKey().toLatin1()},
        {QByteArrayLiteral("authorization"), "Bearer " + (token.isEmpty() ? anonKey() : token).toLatin1()},
        {QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json")}};
}

server::HttpExchange TestServer::exchange(const QByteArray& method, const QString& path,
                                          const QByteArray& rawQuery, const QString& token,
                                          const QByteArray& body) const {
    server::HttpExchange exchange;
    exchange.method = method;
    exchange.path = path;
    exchange.rawQuery = rawQuery;
    for (const auto& [name, value] : headersFor(token))
        exchange.headers.append({name, value});
    exchange.body = body;
    exchange.peer = QHostAddress::LocalHost;
    return exchange;
}

} // namespace testsupport
