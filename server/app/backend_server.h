#pragma once

// The whole local backend in one object: the database and signing secret of a data
// folder, the account store, the auth, data and storage services, and the HTTP listener
// with its gateway. Runs on the thread that made it; over HTTP, data reads and password
// hashing run on worker threads and their answers come back to it.

#include "app/disk_space.h"
#include "app/inline_read.h"
#include "app/lane_reads.h"
#include "app/read_workers.h"
#include "app/server_settings.h"
#include "app/write_batch.h"
#include "auth/account_store.h"
#include "auth/auth_api.h"
#include "auth/jwt_codec.h"
#include "auth/rate_limiter.h"
#include "core/api_types.h"
#include "core/checkpointer.h"
#include "core/database.h"
#include "http/gateway.h"
#include "http/http_frame.h"
#include "realtime/realtime_hub.h"
#include "rest/rest_api.h"
#include "storage/storage_api.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace server {

class BackendServer : public QObject {
    Q_OBJECT
public:
    using FunctionHandler = std::function<ApiResponse(const ApiRequest&)>;

    // Opens (creating when needed) the data folder: database, secret, schema. Throws std::runtime_error.
    explicit BackendServer(const QString& dataDir, ServerSettings settings = {}, QObject* parent = nullptr);
    ~BackendServer() override;

    // Starts answering HTTP (HTTPS with `tls`); returns the port actually bound (`port` 0 picks a free
    // one), 0 on failure.
    quint16 listen(const QHostAddress& host = QHostAddress::LocalHost, quint16 port = 0,
                   const std::optional<QSslConfiguration>& tls = std::nullopt);
    // Stops listening and drops the open connections; the services stay usable in-process.
    void stop();
    // Clears what an interrupted run left in the data folder (uploads in flight, files no row names):
    // only for the process that serves the folder.
    void clearLeftovers() { m_storage->clearLeftovers(); }
    // Removes the objects no row has named for settings.unnamedObjectAgeSecs (run every
    // objectSweepIntervalSecs while listening); returns how many went.
    int sweepUnnamedObjects();
    quint16 port() const { return m_port; }

    // Long-lived keys signed with this data folder's secret.
    QString anonKey() const;
    QString serviceKey() const;

    // One request through the gateway, body limit and dispatch, answered on this thread
    // (in-process callers; not rate-limited, hashing done here).
    ApiResponse handle(const HttpExchange& exchange);
    // One request as the HTTP listener hands it over: rate limits apply, and `reply` is
    // called at once or later, once reads or password work done off this thread are over.
    void serve(HttpExchange exchange, HttpFrame::Reply reply);
    // What a request may send, from its headers alone: the body limit of its service, and
    // the refusal of a missing or bad key before any body is read.
    HttpFrame::Admission admit(const HttpExchange& head) const;

    // Serves POST /functions/v1/<name> (the caller has passed the gateway).
    void registerFunction(const QString& name, FunctionHandler handler);
    // Takes websocket upgrades arriving on the HTTP port (realtime).
    void setUpgradeHandler(HttpFrame::UpgradeHandler handler);
    // Where request log lines go (stderr by default; tests capture them).
    void setLogSink(HttpFrame::LogSink sink);

    const ServerSettings& settings() const { return m_settings; }
    const QString& dataDir() const { return m_dataDir; }
    Database& database() { return m_db; }
    const JwtCodec& jwt() const { return m_jwt; }
    AccountStore& accounts() { return *m_accounts; }
    AuthApi& auth() { return *m_auth; }
    RestApi& rest() { return *m_rest; }
    StorageApi& storage() { return *m_storage; }
    RealtimeHub& realtime() { return *m_realtime; }
    // The read workers, when reads are answered off this thread (settings.readWorkers > 0).
    const ReadWorkers* readers() const { return m_readers.get(); }
    HttpFrame* http() { return m_http.get(); }

private:
    struct Routed {
        Service service = Service::Unknown;
        ApiRequest request;
    };
    // The request as its service will see it, or the answer given before any service runs.
    std::variant<ApiResponse, Routed> route(const HttpExchange& exchange) const;
    ApiResponse run(const Routed& routed);
    // On an I/O thread: answers a short data read from that thread's `reads` (true), or leaves the
    // request to this thread.
    bool answerOnLane(LaneReads& reads, const HttpExchange& exchange, const HttpFrame::Reply& reply) const;
    // `work` with the errors that escape the services turned into answers.
    ApiResponse guarded(const HeaderList& headers, const std::function<ApiResponse()>& work);
    std::optional<ApiResponse> rateLimited(const Routed& routed, const QHostAddress& peer,
                                           HttpFrame::Reply* reply);
    qint64 bodyLimit(Service service) const;
    DataSettings dataSettings() const { return {m_settings.maxRows, m_settings.queryLimits}; }
    void syncProfileEmail(const QString& userId, const QString& email);
    // Sends a committed change to its subscribers.
    void publish(const RowChange& change);
    // The refusal of a request that needs disk space the disk no longer has.
    std::optional<ApiResponse> refusedForSpace(const Routed& routed) const;

    QString m_dataDir;
    ServerSettings m_settings;
    Database m_db;
    std::unique_ptr<Checkpointer> m_checkpointer;
    JwtCodec m_jwt;
    std::unique_ptr<Gateway> m_gateway;
    std::unique_ptr<AccountStore> m_accounts;
    std::unique_ptr<AuthApi> m_auth;
    std::unique_ptr<RestApi> m_rest;
    std::unique_ptr<StorageApi> m_storage;
    std::unique_ptr<RealtimeHub> m_realtime;
    std::unique_ptr<WriteBatch> m_writes;
    std::unique_ptr<HttpFrame> m_http;
    QHash<QString, FunctionHandler> m_functions;
    HttpFrame::UpgradeHandler m_upgradeHandler;
    HttpFrame::LogSink m_logSink;
    quint16 m_port = 0;
    DiskSpace m_disk;
    QTimer m_diskUpkeep;
    QTimer m_objectSweep;

    RateLimiter m_signInsByAddress;
    RateLimiter m_signInsByEmail;
    RateLimiter m_signUpsByAddress;
    // Last, so that they stop before anything their work uses goes away.
    QThreadPool m_hashers;
    std::unique_ptr<ReadWorkers> m_readers;
    InlineReads m_inlineReads;
};

} // namespace server
