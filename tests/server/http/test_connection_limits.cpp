#include "raw_http.h"
#include "test_registry.h"
#include "test_server.h"

#include <QTest>
#include <QWebSocket>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using testsupport::TestServer;

namespace {

const QByteArray kHealth = rawRequest("GET /health HTTP/1.1", {});

server::ServerSettings quiet() {
    server::ServerSettings settings;
    settings.logRequests = false;
    return settings;
}

bool answersHealth(RawHttp& client) {
    client.send(kHealth);
    const auto answer = client.answer();
    return answer && answer->status == 200;
}

void ioThreadCounts() {
    QTest::addColumn<int>("ioThreads");
    QTest::newRow("sockets on the listener's thread") << 0;
    QTest::newRow("sockets on two threads of their own") << 2;
}

bool answersOnANewConnection(TestServer& server) {
    RawHttp again(server.url());
    return answersHealth(again);
}

} // namespace

// What a connection may cost the server over time: requests that never finish, connections
// left open, and more connections from one address than its share.
class ConnectionLimitsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whatever a client stops sending in the middle of, the connection does not stay.
    void unfinishedRequestsTimeOut_data() {
        QTest::addColumn<QByteArray>("sent");

        QTest::newRow("nothing at all") << QByteArray();
        QTest::newRow("half a request line") << QByteArray("GET /hea");
        QTest::newRow("headers without their end") << QByteArray("GET /health HTTP/1.1\r\nHost: x\r\n");
        QTest::newRow("body cut short")
            << QByteArray("POST /functions/v1/x HTTP/1.1\r\nContent-Length: 100\r\n\r\n0123456789");
    }
    void unfinishedRequestsTimeOut() {
        QFETCH(QByteArray, sent);

        server::ServerSettings settings = quiet();
        settings.headerTimeoutMs = 300;
        TestServer server(settings);
        RawHttp client(server.url());
        QVERIFY(client.isConnected());
        if (!sent.isEmpty()) client.send(sent);
        QVERIFY(client.closedByServer());
    }

    void idleKeepAliveConnectionsClose() {
        server::ServerSettings settings = quiet();
        settings.idleTimeoutMs = 300;
        TestServer server(settings);
        RawHttp client(server.url());
        QVERIFY(answersHealth(client));
        QVERIFY(answersHealth(client)); // kept alive between requests
        QVERIFY(client.closedByServer());
    }

    // Counted where connections are taken, given back on the thread a connection ends on.
    void connectionsPerAddressAreCapped_data() { ioThreadCounts(); }
    void connectionsPerAddressAreCapped() {
        QFETCH(int, ioThreads);
        server::ServerSettings settings = quiet();
        settings.ioThreads = ioThreads;
        settings.maxConnectionsPerAddress = 3;
        TestServer server(settings);

        std::vector<std::unique_ptr<RawHttp>> open;
        for (int i = 0; i < 3; ++i) {
            open.push_back(std::make_unique<RawHttp>(server.url()));
            QVERIFY(answersHealth(*open.back()));
        }
        RawHttp extra(server.url());
        QVERIFY(extra.closedByServer());
        for (auto& client : open)
            QVERIFY(answersHealth(*client)); // the admitted ones are untouched

        // A place freed is a place to take again.
        open.front()->close();
        // Kept once true: the check is made again after it passes, and a connection opened then could
        // find the place of the last one still held (it is given back on its own thread, a moment later).
        bool answered = false;
        QTRY_VERIFY_WITH_TIMEOUT(answered = answered || answersOnANewConnection(server), 10000);
    }

    // A websocket holds its place while it is open and gives it back when it ends.
    void websocketsCountTowardsTheCap_data() { ioThreadCounts(); }
    void websocketsCountTowardsTheCap() {
        QFETCH(int, ioThreads);
        server::ServerSettings settings = quiet();
        settings.ioThreads = ioThreads;
        settings.maxConnectionsPerAddress = 2;
        TestServer server(settings);

        QWebSocket socket;
        QUrl url = server.url();
        url.setScheme(u"ws"_s);
        url.setPath(u"/realtime/v1/websocket"_s);
        url.setQuery(u"vsn=1.0.0&apikey="_s + server.anonKey());
        socket.open(url);
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::ConnectedState, 10000);

        RawHttp first(server.url());
        QVERIFY(answersHealth(first));
        RawHttp second(server.url());
        QVERIFY(second.closedByServer());

        socket.close();
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
        // Kept once true: the check is made again after it passes, and a connection opened then could
        // find the place of the last one still held (it is given back on its own thread, a moment later).
        bool answered = false;
        QTRY_VERIFY_WITH_TIMEOUT(answered = answered || answersOnANewConnection(server), 10000);
    }
};

PIMBROOK_TEST_CLASS(ConnectionLimitsTest)
#include "test_connection_limits.moc"
