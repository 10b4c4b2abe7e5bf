/*
 * Builds and runs the backend of one data folder. The constructor opens the folder, its secret and
 * database, creates the account, auth, data, storage and realtime services in dependency order and
 * connects their callbacks; listen() starts the HTTP frame, its optional per-I/O-thread read lanes
 * and the disk and sweep timers, and stop() undoes that. A request passes admit() (key check
 * before the body), then route() (service, body limit, key, caller), then run() (disk refusal,
 * then dispatch). Data changes reach realtime subscribers through the write batch and publish().
 */
#include "app/backend_server.h"

#include "auth/auth_error.h"
#include "auth/secret_file.h"
#include "functions/account_admin.h"
#include "storage/storage_error.h"

#include <QDir>
#include <QJsonDocument>
#include <QThread>
#include <QUrlQuery>
#include <QWebSocket>
#include <stdexcept>

namespace server {

namespace {

// Fixed times keep the keys of one secret identical across starts and commands.
constexpr qint64 kKeyIssuedAt = 1735689600;  // 2025-01-01
constexpr qint64 kKeyExpiresAt = 2524608000; // 2050-01-01

// The first header named exactly `apikey` wins, trimmed; only without one is the query's `apikey`
// parameter used, percent-decoded. Neither gives an empty key, which checkApiKey then judges.
QByteArray apiKeyOf(const HttpExchange& exchange) {
    for (const auto& [name, value] : exchange.headers)
        if (name == "apikey") return value.trimmed();
    const QUrlQuery query(QString::fromLatin1(exchange.rawQuery));
    return query.queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded).toUtf8();
}

// Public objects are read without any key.
bool isPublicRead(Service service, const HttpExchange& exchange) {
    return service == Service::Storage && (exchange.method == "GET" || exchange.method == "HEAD") &&
           exchange.path.startsWith(QLatin1String("/storage/v1/object/public/"));
}

// Polling threads hold their cores while they poll: only where as many again are left for the work.
int wakeWindowMicros(const ServerSettings& settings) {
    // Example: 3 I/O threads give 4 polling threads, so the configured window is used only with at
    // least 8 ideal threads, else 0.
    const int polling = settings.ioThreads + 1;
    return QThread::idealThreadCount() >= 2 * polling ? settings.wakeWindowMicros : 0;
}

// The first header with exactly this name; an empty array when there is none.
QByteArray headerOf(const HttpExchange& exchange, const QByteArray& name) {
    for (const auto& [key, value] : exchange.headers)
        if (key == name) return value;
    return {};
}

} // namespace

BackendServer::BackendServer(const QString& dataDir, ServerSettings settings, QObject* parent)
    : QObject(parent)
    , m_dataDir(QDir(dataDir).absolutePath())
    , m_settings(settings)
    , m_disk(m_dataDir, settings.minFreeBytes, settings.spaceReserveBytes)
    , m_signInsByAddress(settings.signInAttemptsPerAddress, settings.rateLimitWindowSecs)
    , m_signInsByEmail(settings.signInAttemptsPerEmail, settings.rateLimitWindowSecs)
    , m_signUpsByAddress(settings.publicSignUpsPerAddress, settings.rateLimitWindowSecs)
    , m_inlineReads(settings.inlineReadMicros) {
    // Each argon2 run holds 32 MiB: two at a time bound the memory an attack on sign-in can take.
    m_hashers.setMaxThreadCount(2);
    // The folder is created and limited to its owner before the secret and database files are put
    // in it.
    if (!QDir().mkpath(m_dataDir))
        throw std::runtime_error("cannot create data folder " + m_dataDir.toStdString());
    QFile::setPermissions(m_dataDir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_jwt.setSecret(loadOrCreateSecret(QDir(m_dataDir).filePath(QStringLiteral("jwt_secret"))));
    m_db.open(QDir(m_dataDir).filePath(QStringLiteral("pimbrook.db")));
    m_checkpointer = std::make_unique<Checkpointer>(m_db);

    m_gateway = std::make_unique<Gateway>(m_jwt);
    m_accounts = std::make_unique<AccountStore>(m_db);
    // When sessions end, the codec refuses their tokens from now on. The hub check is needed
    // because this hook exists before the hub is made further down; housekeeping is queued on the
    // event loop instead of running inside the account store's call.
    m_accounts->onSessionsEnded([this](const QStringList& ids) {
        m_jwt.endSessions(ids);
        // Their realtime channels close now rather than at the next round of checks.
        if (m_realtime && !ids.isEmpty()) QTimer::singleShot(0, m_realtime.get(), &RealtimeHub::housekeep);
    });
    m_accounts->setRefreshTokenLifetime(m_settings.refreshTokenLifetimeSecs);
    m_auth = std::make_unique<AuthApi>(*m_accounts, m_jwt, AuthSettings{m_settings.accessTokenLifetimeSecs});
    m_rest = std::make_unique<RestApi>(m_db, *m_accounts, dataSettings());
    m_storage = std::make_unique<StorageApi>(
        m_db, StorageSettings{QDir(m_dataDir).filePath(QStringLiteral("storage")), m_settings.maxObjectBytes,
                              m_settings.maxObjectBytesPerBucket, m_settings.schoolQuotaBytes,
                              m_settings.familyShareBytes});

    // The account schema must exist before its recently ended sessions are read back on the next
    // line.
    m_accounts->ensureSchema();
    // A token of a session ended before a restart stays refused.
    m_jwt.restoreEndedSessions(m_accounts->recentlyEndedSessions(JwtCodec::kEndedSessionKeptSecs));
    m_rest->ensureSchema();
    m_storage->ensureSchema();
    m_auth->setEmailChangedHook(
        [this](const QString& userId, const QString& email) { syncProfileEmail(userId, email); });

    // Realtime on the same port: upgrades go to the hub, and every committed change of the
    // data API (REST, procedures, the key holder) is published to its subscribers.
    m_realtime = std::make_unique<RealtimeHub>(*m_rest, m_jwt);
    // The batch publishes what it commits; a change the batch does not hold is published at once.
    m_writes = std::make_unique<WriteBatch>(m_db, [this](const RowChange& change) { publish(change); });
    m_rest->setChangeSink([this](const RowChange& change) {
        if (!m_writes->hold(change)) publish(change);
    });
    setUpgradeHandler([this](std::unique_ptr<QWebSocket> socket, QTcpSocket* wire) {
        m_realtime->accept(std::move(socket), wire);
    });

    m_diskUpkeep.setInterval(1000);
    connect(&m_diskUpkeep, &QTimer::timeout, this, [this] { m_disk.upkeep(); });
    // qMax keeps a zero or negative setting from becoming a zero-length interval: it becomes one
    // second.
    m_objectSweep.setInterval(std::chrono::seconds(qMax(1, m_settings.objectSweepIntervalSecs)));
    connect(&m_objectSweep, &QTimer::timeout, this, [this] { sweepUnnamedObjects(); });

    // The key holder: account operations on other people's behalf.
    registerFunction(QStringLiteral("account-admin"), [this](const ApiRequest& request) {
        // A new AccountAdmin per call, over the shared stores and database.
        return AccountAdmin(*m_accounts, *m_rest, m_db).handle(request);
    });
}

BackendServer::~BackendServer() {
    // Stopped first so no request arrives, then the readers and pending hashing jobs finish before
    // members go.
    stop();
    m_readers.reset();
    m_hashers.waitForDone();
}

quint16 BackendServer::listen(const QHostAddress& host, quint16 port,
                              const std::optional<QSslConfiguration>& tls) {
    // Stopping first lets a second listen() rebind cleanly.
    stop();
    // Read workers are made once and kept across listen() calls; they open the database again by
    // its file name.
    if (!m_readers && m_settings.readWorkers > 0)
        m_readers = std::make_unique<ReadWorkers>(m_db.connection().databaseName(), dataSettings(),
                                                  m_settings.readWorkers);
    const HttpLimits limits{m_settings.maxHeaderBytes,
                            m_settings.headerTimeoutMs,
                            m_settings.idleTimeoutMs,
                            m_settings.maxConnectionsPerAddress,
                            m_settings.maxWebSocketMessageBytes,
                            m_settings.ioThreads,
                            wakeWindowMicros(m_settings),
                            m_settings.tlsHandshakes};
    m_http = std::make_unique<HttpFrame>(
        [this](HttpExchange exchange, HttpFrame::Reply reply) {
            serve(std::move(exchange), std::move(reply));
        },
        [this](const HttpExchange& head) { return admit(head); }, limits);
    if (m_upgradeHandler) m_http->setUpgradeHandler(m_upgradeHandler);
    const QString databasePath = m_db.connection().databaseName();
    // An SQLite ":memory:" database cannot be reopened by name from another connection, so lanes
    // need a file database as well as I/O threads.
    if (limits.ioThreads > 0 && databasePath != QLatin1String(":memory:")) {
        m_http->setLaneStage([this, databasePath]() -> HttpFrame::LaneStage {
            std::shared_ptr<LaneReads> reads;
            // Each call of the stage builds its own LaneReads, which the returned handler holds
            // alive.
            try {
                reads =
                    std::make_shared<LaneReads>(databasePath, dataSettings(), m_settings.inlineReadMicros);
            } catch (const std::exception& error) {
                // Its reads then go the way of the others.
                qWarning("reads on an I/O thread not started: %s", error.what());
                // An empty stage.
                return {};
            }
            return [this, reads](const HttpExchange& exchange, const HttpFrame::Reply& reply) {
                return answerOnLane(*reads, exchange, reply);
            };
        });
    }
    // An explicit sink wins; otherwise, with request logging off, an empty sink replaces the
    // frame's own.
    if (m_logSink)
        m_http->setLogSink(m_logSink);
    else if (!m_settings.logRequests)
        m_http->setLogSink({});
    m_port = m_http->listen(host, port, tls);
    // Bind failed: the frame is dropped and no timer starts.
    if (m_port == 0) {
        m_http.reset();
        return 0;
    }
    // Checked every second: a disk another program fills gets the reserve back before people notice.
    m_disk.upkeep();
    m_diskUpkeep.start();
    if (m_disk.isLow()) {
        qWarning("the disk of the data folder has %lld MiB free, less than the minimum of %lld MiB: uploads "
                 "and large writes are refused until space is freed (sign-in, sign-out and deletes go on)",
                 m_disk.freeBytes() >> 20, m_settings.minFreeBytes >> 20);
    }
    // One sweep at once, then one every interval.
    sweepUnnamedObjects();
    m_objectSweep.start();
    return m_port;
}

void BackendServer::stop() {
    // Answered before the connections go.
    m_writes->settle();
    if (!m_http) return;
    m_diskUpkeep.stop();
    m_objectSweep.stop();
    m_realtime->closeAll();
    m_http->close();
    m_http.reset();
    m_port = 0;
}

int BackendServer::sweepUnnamedObjects() {
    // Rows a batch is still to commit may name an object.
    m_writes->settle();
    try {
        // The cutoff is now minus unnamedObjectAgeSecs, e.g. 3600 gives one hour ago.
        const QList<StoredObject> removed = m_storage->removeUnnamed(
            QDateTime::currentDateTimeUtc().addSecs(-qint64(m_settings.unnamedObjectAgeSecs)));
        if (removed.isEmpty()) return 0;
        qint64 bytes = 0;
        for (const StoredObject& object : removed)
            bytes += object.size;
        qInfo("storage: removed %lld objects (%lld bytes) no row had named for %d s",
              static_cast<long long>(removed.size()), static_cast<long long>(bytes),
              m_settings.unnamedObjectAgeSecs);
        return int(removed.size());
    } catch (const std::exception& error) {
        // Another process writing meanwhile, a busy disk: the next round tries again.
        qWarning("storage: sweep of unnamed objects failed: %s", error.what());
        return 0;
    }
}

QString BackendServer::anonKey() const {
    // The same claims on every call; serviceKey differs only in its role.
    return m_jwt.sign(QJsonObject{{QStringLiteral("iss"), QStringLiteral("pimbrook")},
                                  {QStringLiteral("role"), QStringLiteral("anon")},
                                  {QStringLiteral("iat"), kKeyIssuedAt},
                                  {QStringLiteral("exp"), kKeyExpiresAt}});
}

QString BackendServer::serviceKey() const {
    return m_jwt.sign(QJsonObject{{QStringLiteral("iss"), QStringLiteral("pimbrook")},
                                  {QStringLiteral("role"), QStringLiteral("service_role")},
                                  {QStringLiteral("iat"), kKeyIssuedAt},
                                  {QStringLiteral("exp"), kKeyExpiresAt}});
}

void BackendServer::registerFunction(const QString& name, FunctionHandler handler) {
    m_functions.insert(name, std::move(handler));
}

void BackendServer::publish(const RowChange& change) {
    m_realtime->publish(change);
    // A change sets its subscribers going: the reads it prompts and the writer's next change follow
    // closely, and find the loop still polling.
    if (m_http) m_http->keepAwake();
}

void BackendServer::setUpgradeHandler(HttpFrame::UpgradeHandler handler) {
    // Kept so that a frame made by a later listen() gets it too; passed on at once when one
    // already runs.
    m_upgradeHandler = std::move(handler);
    if (m_http) m_http->setUpgradeHandler(m_upgradeHandler);
}

void BackendServer::setLogSink(HttpFrame::LogSink sink) {
    m_logSink = std::move(sink);
    if (m_http) m_http->setLogSink(m_logSink);
}

qint64 BackendServer::bodyLimit(Service service) const {
    // Uploads get room above the object limit so that storage answers its own "too large" error.
    if (service == Service::Storage)
        return qMax(m_settings.maxBodyBytes, m_settings.maxObjectBytes + 1024 * 1024);
    return m_settings.maxBodyBytes;
}

ApiResponse BackendServer::guarded(const HeaderList& headers, const std::function<ApiResponse()>& work) {
    try {
        return work();
    } catch (const AuthError& error) {
        QByteArray apiVersion;
        // Without a break, the last matching header's value is used.
        for (const auto& [name, value] : headers)
            if (name == "x-supabase-api-version") apiVersion = value;
        return error.toResponse(apiVersion);
    } catch (const std::exception& error) {
        // Only the log gets the message; the caller sees a generic 500. Exceptions not derived
        // from std::exception propagate.
        qWarning("request failed: %s", error.what());
        return ApiResponse::json(
            500, QJsonObject{{QStringLiteral("message"), QStringLiteral("Internal server error")}});
    }
}

ApiResponse BackendServer::handle(const HttpExchange& exchange) {
    // Settled first so this request sees every earlier batched write.
    m_writes->settle();
    return guarded(exchange.headers, [&] {
        auto routed = route(exchange);
        if (const auto* answer = std::get_if<ApiResponse>(&routed)) return *answer;
        return run(std::get<Routed>(routed));
    });
}

std::variant<ApiResponse, BackendServer::Routed> BackendServer::route(const HttpExchange& exchange) const {
    const Service service = Gateway::serviceOf(exchange.path);
    // Health, unknown paths and OPTIONS are answered before the body limit or any key check.
    if (service == Service::Health)
        return ApiResponse::json(200, QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}});
    if (service == Service::Unknown)
        return ApiResponse::json(404, QJsonObject{{QStringLiteral("message"),
                                                   QStringLiteral("no Route matched with those values")}});
    if (exchange.method == "OPTIONS") {
        ApiResponse response = ApiResponse::empty(204);
        response.headers.append(
            {QByteArrayLiteral("allow"), QByteArrayLiteral("GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS")});
        return response;
    }
    // The body limit is checked before the key.
    if (exchange.body.size() > bodyLimit(service)) return HttpFrame::tooLarge();

    const bool publicRead = isPublicRead(service, exchange);
    const QByteArray apiKey = apiKeyOf(exchange);
    if (!publicRead) {
        if (auto refusal = m_gateway->checkApiKey(apiKey)) return *refusal;
    }

    Routed routed;
    routed.service = service;
    ApiRequest& request = routed.request;
    // HEAD is served as GET by the services.
    request.method = exchange.method == "HEAD" ? QByteArrayLiteral("GET") : exchange.method;
    // The service sees its path with the gateway prefix removed.
    request.path = exchange.path.mid(Gateway::servicePrefix(service).size());
    request.rawQuery = exchange.rawQuery;
    request.headers = exchange.headers;
    request.body = exchange.body;

    // Auth reads the token itself: each of its endpoints treats it differently.
    if (service != Service::Auth && !publicRead) {
        // Auth and public reads get no caller; every other request gets one from its bearer token
        // and key, or is refused.
        const QByteArray bearer = Gateway::bearerToken(headerOf(exchange, "authorization"));
        auto caller = m_gateway->callerFor(service, bearer, apiKey);
        if (auto* refusal = std::get_if<ApiResponse>(&caller)) return *refusal;
        request.caller = std::get<Caller>(caller);
    }
    return routed;
}

HttpFrame::Admission BackendServer::admit(const HttpExchange& head) const {
    const Service service = Gateway::serviceOf(head.path);
    HttpFrame::Admission admission{std::nullopt, bodyLimit(service)};
    // The same early answers route() gives, so these requests are admitted without a key.
    if (service == Service::Health || service == Service::Unknown || head.method == "OPTIONS")
        return admission;
    // The same key check route() makes, made before the body: no body is read for a stranger.
    if (!isPublicRead(service, head)) admission.refusal = m_gateway->checkApiKey(apiKeyOf(head));
    return admission;
}

std::optional<ApiResponse> BackendServer::refusedForSpace(const Routed& routed) const {
    const QByteArray& method = routed.request.method;
    // Reads and deletes always pass, even on a full disk.
    if (method == "GET" || method == "DELETE") return std::nullopt;
    const bool upload = routed.service == Service::Storage;
    // Every non-GET storage request counts as an upload; data and function requests count only
    // when their body exceeds kLargeWriteBytes. A small POST to the data API passes on a low disk.
    const bool largeWrite = (routed.service == Service::Rest || routed.service == Service::Functions) &&
                            routed.request.body.size() > kLargeWriteBytes;
    if ((!upload && !largeWrite) || !m_disk.isLow()) return std::nullopt;
    if (upload) return storageErrorResponse({StorageErrorKind::InsufficientStorage, {}});
    // The data API's own code for a full disk.
    return ApiResponse::json(
        507, QJsonObject{{QStringLiteral("code"), QStringLiteral("53100")},
                         {QStringLiteral("message"), QStringLiteral("The server's disk is nearly full")},
                         {QStringLiteral("details"), QJsonValue()},
                         {QStringLiteral("hint"), QStringLiteral("Free space on the server")},
                         {QStringLiteral("error"), QStringLiteral("The server's disk is nearly full")}});
}

ApiResponse BackendServer::run(const Routed& routed) {
    if (auto refusal = refusedForSpace(routed)) return *refusal;
    const ApiRequest& request = routed.request;
    switch (routed.service) {
    case Service::Auth:
        return m_auth->handle(request);
    case Service::Rest:
        return m_rest->handle(request);
    case Service::Storage:
        return m_storage->handle(request);
    case Service::Functions: {
        // Functions are looked up by the stripped path, matched exactly against the registered
        // names.
        const auto handler = m_functions.constFind(request.path);
        if (handler == m_functions.constEnd())
            return ApiResponse::json(404, QJsonObject{{QStringLiteral("error"),
                                                       QStringLiteral("Requested function was not found")}});
        return (*handler)(request);
    }
    default:
        return ApiResponse::json(404, QJsonObject{{QStringLiteral("message"),
                                                   QStringLiteral("no Route matched with those values")}});
    }
}

// Runs as the auth service's email-changed hook: it patches the profile row as the service role,
// and its throws reach the auth request.
void BackendServer::syncProfileEmail(const QString& userId, const QString& email) {
    ApiRequest request;
    request.method = QByteArrayLiteral("PATCH");
    request.path = QStringLiteral("profiles");
    request.rawQuery = "id=eq." + QUrl::toPercentEncoding(userId);
    request.headers = {{QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json")}};
    request.body =
        QJsonDocument(QJsonObject{{QStringLiteral("email"), email}}).toJson(QJsonDocument::Compact);
    request.caller.role = Caller::Role::Service;
    const ApiResponse response = m_rest->handle(request);
    // A conflict on the profile means the email is taken; any other failure becomes a generic 500.
    if (response.status == 409) throw AuthError::emailExists();
    if (response.status >= 400)
        throw AuthError(500, QStringLiteral("unexpected_failure"),
                        QStringLiteral("Database error updating user"));
}

} // namespace server
