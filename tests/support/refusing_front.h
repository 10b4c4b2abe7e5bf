#pragma once

// An HTTP front for the test server that refuses the requests a rule picks and hands every other request
// to the same server unchanged, for the failures a real server does not produce on demand.
//
//   RefusingFront front(*m_server, [](const server::HttpExchange& e) { return e.method == "PATCH"; });
//   ScreenHarness desk(front.client(m_school->admin));    // a desk signed in as the administrator

#include "http/http_frame.h"
#include "realtime/realtime_hub.h"
#include "school_fixture.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QUrl>
#include <QWebSocket>
#include <functional>

namespace testsupport {

class RefusingFront {
public:
    using Rule = std::function<bool(const server::HttpExchange&)>;

    // The data API's answer to a request it cannot serve.
    static server::ApiResponse dataRefusal() {
        using namespace Qt::StringLiterals;
        return server::ApiResponse::json(400, QJsonObject{{u"code"_s, u"PGRST200"_s},
                                                          {u"message"_s, u"refused by the test front"_s},
                                                          {u"details"_s, QJsonValue::Null},
                                                          {u"hint"_s, QJsonValue::Null}});
    }
    // The authentication service failing on its side.
    static server::ApiResponse authFailure() {
        using namespace Qt::StringLiterals;
        return server::ApiResponse::json(500, QJsonObject{{u"code"_s, 500},
                                                          {u"error_code"_s, u"unexpected_failure"_s},
                                                          {u"msg"_s, u"refused by the test front"_s}});
    }

    RefusingFront(TestServer& backend, Rule refuse, server::ApiResponse refusal = dataRefusal())
        : m_backend(backend)
        , m_frame([&backend, refuse, refusal](const server::HttpExchange& exchange) {
            if (refuse(exchange)) return refusal;
            return backend.backend().handle(exchange);
        }) {
        m_frame.setLogSink([&backend](const QString&) { backend.countAnswer(); });
        m_port = m_frame.listen(QHostAddress::LocalHost, 0);
        if (m_port == 0) qFatal("the test front cannot listen");
    }
    // Hands websocket upgrades to the server's realtime hub, so that live lists subscribe through the front
    // (without it, a live list never receives its rows here).
    void passRealtime() {
        TestServer* backend = &m_backend;
        m_frame.setUpgradeHandler([backend](std::unique_ptr<QWebSocket> socket, QTcpSocket* wire) {
            backend->backend().realtime().accept(std::move(socket), wire);
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    // A client whose requests pass this front, signed in as `user` when given.
    std::shared_ptr<supabase::SupabaseClient>
    client(const std::optional<SeededUser>& user = std::nullopt) const {
        return clientAt(url(), m_backend, user);
    }

private:
    TestServer& m_backend;
    server::HttpFrame m_frame;
    quint16 m_port = 0;
};

} // namespace testsupport
