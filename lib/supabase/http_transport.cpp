#include "supabase/http_transport.h"

#include "supabase/supabase_error.h"
#include "supabase/tls_trust.h"

#include <QCoroNetworkReply>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#ifndef PIMBROOK_VERSION
#define PIMBROOK_VERSION "0.0.0"
#endif

using namespace Qt::StringLiterals;

namespace supabase {

namespace {

QByteArray findHeader(const HeaderList& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

quint64 g_callsSent = 0;
quint64 g_callsEnded = 0;

struct CallCount {
    CallCount() { ++g_callsSent; }
    ~CallCount() { ++g_callsEnded; }
    CallCount(const CallCount&) = delete;
    CallCount& operator=(const CallCount&) = delete;
};

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        if (reply) reply->deleteLater();
    }
};

} // namespace

QByteArray PreparedRequest::header(const QByteArray& name) const {
    return findHeader(headers, name);
}

void PreparedRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& [key, existing] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            existing = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpResponse::header(const QByteArray& name) const {
    return findHeader(headers, name);
}

HttpTransport::HttpTransport(QUrl baseUrl, QString anonKey)
    : m_baseUrl(std::move(baseUrl))
    , m_anonKey(std::move(anonKey))
    , m_network(std::make_unique<QNetworkAccessManager>()) {
    QObject::connect(m_network.get(), &QNetworkAccessManager::sslErrors, m_network.get(),
                     [](QNetworkReply* reply, const QList<QSslError>& errors) {
                         if (TlsTrust::application().accepts(errors)) reply->ignoreSslErrors(errors);
                     });
}

HttpTransport::~HttpTransport() = default;

QByteArray HttpTransport::clientInfo() {
    return QByteArrayLiteral("pimbrook/" PIMBROOK_VERSION);
}

quint64 HttpTransport::callsSent() {
    return g_callsSent;
}

quint64 HttpTransport::callsEnded() {
    return g_callsEnded;
}

QUrl HttpTransport::endpoint(const QString& path) const {
    QUrl url = m_baseUrl;
    QString basePath = url.path();
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QCoro::Task<HttpResponse> HttpTransport::send(PreparedRequest request, QString bearerToken) {
    QNetworkRequest netRequest(request.url);
    netRequest.setRawHeader("apikey", m_anonKey.toUtf8());
    netRequest.setRawHeader("Authorization", "Bearer " + bearerToken.toUtf8());
    netRequest.setRawHeader("X-Client-Info", clientInfo());
    for (const auto& [name, value] : std::as_const(request.headers))
        netRequest.setRawHeader(name, value);
    const CallCount counted;

    // A resent request (after a token refresh) sends its device from the start again.
    if (request.bodyDevice) request.bodyDevice->seek(0);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        request.bodyDevice
            ? m_network->sendCustomRequest(netRequest, request.method, request.bodyDevice.get())
            : m_network->sendCustomRequest(netRequest, request.method, request.body));
    // The reply may read its device until it is deleted, which is later than this call's end.
    if (request.bodyDevice)
        QObject::connect(reply.get(), &QObject::destroyed, [device = request.bodyDevice] {});
    // An address nobody answers at (a computer switched off, a wrong address) is given up after the
    // connect timeout, not after the transfer timeout the operating system's connect would outlast.
    QTimer connecting;
    connecting.setSingleShot(true);
    bool unanswered = false;
    QObject::connect(&connecting, &QTimer::timeout, reply.get(), [&unanswered, &reply] {
        unanswered = true;
        reply->abort();
    });
    for (const auto connected :
         {&QNetworkReply::encrypted, &QNetworkReply::requestSent, &QNetworkReply::metaDataChanged})
        QObject::connect(reply.get(), connected, &connecting, &QTimer::stop);
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &connecting, [&connecting](qint64 sent) {
        if (sent > 0) connecting.stop();
    });
    if (m_connectTimeout < m_timeout) connecting.start(m_connectTimeout);
    // A request on a connection that is already open (or one the server's system accepts while the server
    // itself hangs) passes the connect bound: silence from then on is bounded here. Every byte that moves
    // either way starts the count again.
    QTimer silence;
    silence.setSingleShot(true);
    silence.setInterval(m_timeout);
    bool silent = false;
    QObject::connect(&silence, &QTimer::timeout, reply.get(), [&silent, &reply] {
        silent = true;
        reply->abort();
    });
    const auto moved = [&silence] { silence.start(); };
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &silence, moved);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &silence, moved);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &silence, moved);
    silence.start();
    co_await reply.get();
    connecting.stop();
    silence.stop();

    // An answer cut short by the silence is no answer: its body is not whole.
    if (silent) throw NetworkError(u"The server did not answer in time"_s, u"timeout"_s);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        const auto error = reply->error();
        if (unanswered) throw NetworkError(u"The server could not be reached"_s, u"unreachable"_s);
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            throw NetworkError(u"The server did not answer in time"_s, u"timeout"_s);
        if (error == QNetworkReply::SslHandshakeFailedError)
            throw NetworkError(reply->errorString(), u"tls"_s);
        throw NetworkError(reply->errorString());
    }

    HttpResponse response;
    response.status = status.toInt();
    response.body = reply->readAll();
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append({pair.first, pair.second});
    co_return response;
}

} // namespace supabase
