#pragma once

// The one HTTP channel of a client: one QNetworkAccessManager, the base address,
// the anon key and the headers every call carries. It knows nothing of the
// services; failures without an HTTP answer become NetworkError.

#include "supabase/prepared_request.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace supabase {

class HttpTransport {
public:
    HttpTransport(QUrl baseUrl, QString anonKey);
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    const QUrl& baseUrl() const { return m_baseUrl; }
    const QString& anonKey() const { return m_anonKey; }

    // Address of a service path such as "/rest/v1/children"; `path` is given
    // decoded and must start with '/'. Any path of the base address is kept.
    QUrl endpoint(const QString& path) const;

    // Silence limit of one call (default 10 s): once nothing has moved for this long, neither the request
    // going out nor its answer coming in, the call fails with NetworkError "timeout". It runs from the
    // send, so a server that takes the request and never answers is given up on as one that cannot be
    // reached; an upload or an answer that keeps flowing is never cut.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    // Limit for reaching the server (connection and TLS handshake, default 8 s); past it the call fails
    // with NetworkError "unreachable".
    void setConnectTimeout(std::chrono::milliseconds timeout) { m_connectTimeout = timeout; }

    // Sends `request` with apikey, `Authorization: Bearer <bearerToken>` and X-Client-Info.
    // Any HTTP answer (also 4xx/5xx) is returned; no answer throws NetworkError.
    QCoro::Task<HttpResponse> send(PreparedRequest request, QString bearerToken);

    static QByteArray clientInfo();

    // Calls sent and calls ended (answered or failed) by every client of this process since it started,
    // on the UI thread: a benchmark tells from them which answers a page waited for.
    static quint64 callsSent();
    static quint64 callsEnded();

private:
    QUrl m_baseUrl;
    QString m_anonKey;
    std::chrono::milliseconds m_timeout{10000};
    std::chrono::milliseconds m_connectTimeout{8000};
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace supabase
