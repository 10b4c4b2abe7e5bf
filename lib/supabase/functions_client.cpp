/*
 * Calls a server-side function by name through AuthClient::sendAuthorized, which adds the token
 * and refreshes it when needed. The answer is then mapped: non-2xx throws FunctionsError, an empty
 * body becomes null, a JSON body becomes its value, and anything else becomes a string.
 */
#include "supabase/functions_client.h"

#include "supabase/auth_client.h"
#include "supabase/error_parsing.h"
#include "supabase/http_transport.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace supabase {

FunctionsClient::FunctionsClient(HttpTransport& http, AuthClient& auth)
    : m_http(http)
    , m_auth(auth) {}

QCoro::Task<QJsonValue> FunctionsClient::invoke(QString name, QJsonObject body) {
    PreparedRequest request;
    request.method = "POST";
    request.url = m_http.endpoint(u"/functions/v1/"_s + name);
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);

    // The gateway answers 401 to an expired token; one refresh and retry covers it.
    const HttpResponse response = co_await m_auth.sendAuthorized(
        std::move(request), [](const HttpResponse& answer) { return answer.status == 401; });
    if (!response.ok()) throw functionsErrorFrom(response.status, response.body);
    if (response.body.isEmpty()) co_return QJsonValue(QJsonValue::Null);
    // A substring test, so "application/json; charset=utf-8" also counts as JSON.
    if (response.header("Content-Type").contains("json")) {
        // The brackets let a bare scalar such as 42 or "ok" parse as an array element. Checking
        // for exactly one element rejects a body like "1,2"; any parse failure falls through to
        // the string result.
        const QJsonDocument doc = QJsonDocument::fromJson("[" + response.body + "]");
        if (doc.isArray() && doc.array().size() == 1) co_return doc.array().first();
    }
    co_return QJsonValue(QString::fromUtf8(response.body));
}

} // namespace supabase
