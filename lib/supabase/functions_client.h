#pragma once

// Server-side functions, called with the user's token (the anon key when signed out).

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace supabase {

class AuthClient;
class HttpTransport;

class FunctionsClient {
public:
    FunctionsClient(HttpTransport& http, AuthClient& auth);

    // POST /functions/v1/<name>. A JSON answer is returned as JSON, any other as a string, an empty
    // one as null. A non-2xx answer throws FunctionsError (message = the body's "error" text).
    QCoro::Task<QJsonValue> invoke(QString name, QJsonObject body = {});

private:
    HttpTransport& m_http;
    AuthClient& m_auth;
};

} // namespace supabase
