/*
 * Builds the sub-clients over one transport and sends data API requests. Query builders from
 * from() and rpc() both end in executeQuery. It sends through AuthClient::sendAuthorized, throws
 * PostgrestError on a failed answer and parses any JSON body, scalars included.
 */
#include "supabase/supabase_client.h"

#include "supabase/error_parsing.h"
#include "supabase/functions_client.h"
#include "supabase/realtime_client.h"
#include "supabase/storage_client.h"
#include "supabase/supabase_error.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace supabase {

namespace {

// Any JSON value, scalars included; an empty body is null.
QJsonValue parseBody(const HttpResponse& response) {
    if (response.body.trimmed().isEmpty()) return QJsonValue(QJsonValue::Null);
    QJsonParseError parseError{};
    // QJsonDocument reads only an object or an array at top level, so the body is wrapped in
    // brackets: "42" becomes [42] with one element. A body such as "1,2" parses to two elements
    // and is refused like unreadable text.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + response.body + "]", &parseError);
    if (parseError.error != QJsonParseError::NoError || doc.array().size() != 1)
        throw PostgrestError(response.status, {}, u"The server answered with text that is not JSON"_s,
                             QString::fromUtf8(response.body.left(500)));
    return doc.array().first();
}

} // namespace

SupabaseClient::SupabaseClient(QUrl url, QString anonKey, SessionStore& store, QObject* parent)
    : QObject(parent)
    , m_transport(std::move(url), std::move(anonKey))
    , m_auth(new AuthClient(m_transport, store, this))
    , m_storage(std::make_unique<StorageClient>(m_transport, *m_auth))
    , m_functions(std::make_unique<FunctionsClient>(m_transport, *m_auth))
    , m_realtime(std::make_unique<RealtimeClient>(*this)) {}

// Defined here, where the sub-clients' types are complete, as unique_ptr needs. The unique_ptrs
// are destroyed before the QObject base deletes its child AuthClient.
SupabaseClient::~SupabaseClient() = default;

QueryBuilder SupabaseClient::from(const QString& table) {
    return QueryBuilder(this, table);
}

QCoro::Task<QJsonValue> SupabaseClient::executeQuery(PreparedRequest request, bool maybeSingle) {
    const HttpResponse response =
        co_await m_auth->sendAuthorized(std::move(request), dataCallRejectedAsExpired);
    if (!response.ok()) throw postgrestErrorFrom(response.status, response.body);
    QJsonValue value = parseBody(response);
    // An array of none gives null, of one its element, and of more a 406 PGRST116. A value that is
    // not an array is returned as it is.
    if (maybeSingle && value.isArray()) {
        const QJsonArray rows = value.toArray();
        if (rows.size() > 1)
            throw PostgrestError(
                406, u"PGRST116"_s, u"JSON object requested, multiple (or no) rows returned"_s,
                u"Results contain %1 rows, application/vnd.pgrst.object+json requires 1 row"_s.arg(
                    rows.size()));
        value = rows.isEmpty() ? QJsonValue(QJsonValue::Null) : rows.first();
    }
    co_return value;
}

QCoro::Task<QJsonValue> SupabaseClient::rpc(QString name, QJsonObject params) {
    PreparedRequest request;
    request.method = "POST";
    request.url = m_transport.endpoint(u"/rest/v1/rpc/"_s + name);
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(params).toJson(QJsonDocument::Compact);
    co_return co_await executeQuery(std::move(request), false);
}

} // namespace supabase
