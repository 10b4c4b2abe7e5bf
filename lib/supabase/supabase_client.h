#pragma once

// The one backend client of the process: data API, auth, storage and functions
// over one QNetworkAccessManager. Works alike against a hosted project and the
// local server.
//
//   supabase::KeychainSessionStore store;
//   supabase::SupabaseClient client(url, anonKey, store);
//   co_await client.auth().initialize();
//   co_await client.auth().signInWithPassword(email, password);
//   const QJsonValue rows = co_await client.from(u"school_classes"_s).select()
//       .eq(u"school_id"_s, schoolId).order(u"name"_s, true).execute();

#include "supabase/auth_client.h"
#include "supabase/http_transport.h"
#include "supabase/query_builder.h"
#include "supabase/session_store.h"
#include "supabase/supabase_error.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <memory>

namespace supabase {

class FunctionsClient;
class RealtimeClient;
class SessionStore;
class StorageClient;

class SupabaseClient : public QObject {
    Q_OBJECT

public:
    SupabaseClient(QUrl url, QString anonKey, SessionStore& store, QObject* parent = nullptr);
    ~SupabaseClient() override;

    QueryBuilder from(const QString& table);

    // POST /rest/v1/rpc/<name> with named arguments: the function's JSON result, null for a void one.
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params = {});

    AuthClient& auth() { return *m_auth; }
    StorageClient& storage() { return *m_storage; }
    FunctionsClient& functions() { return *m_functions; }
    // The realtime socket, its channels and table streams; it follows auth()'s token changes.
    RealtimeClient& realtime() { return *m_realtime; }

    const QUrl& url() const { return m_transport.baseUrl(); }
    const QString& anonKey() const { return m_transport.anonKey(); }
    HttpTransport& transport() { return m_transport; }

    // Silence limit of every call (default 10 s; HttpTransport::setTimeout).
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_transport.setTimeout(timeout); }

    // Sends a data API request and reads the answer (used by QueryBuilder::execute).
    QCoro::Task<QJsonValue> executeQuery(PreparedRequest request, bool maybeSingle);

private:
    HttpTransport m_transport;
    AuthClient* m_auth;
    std::unique_ptr<StorageClient> m_storage;
    std::unique_ptr<FunctionsClient> m_functions;
    std::unique_ptr<RealtimeClient> m_realtime; // declared last: goes first, while auth still exists
};

} // namespace supabase
