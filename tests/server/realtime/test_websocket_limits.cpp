#include "phoenix_test_client.h"
#include "test_registry.h"
#include "test_server.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMessageCap = 1024;

} // namespace

// A websocket message over the cap closes the socket with 1009 as soon as its size shows,
// however it is cut into frames; messages under it are served as before.
class WebSocketLimitsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oversizedMessagesCloseTheSocket_data() {
        QTest::addColumn<quint64>("frameSize");
        QTest::newRow("one frame over the cap") << quint64(64 * 1024);
        QTest::newRow("small frames adding up over the cap") << quint64(256);
    }
    void oversizedMessagesCloseTheSocket() {
        QFETCH(quint64, frameSize);
        server::ServerSettings settings;
        settings.logRequests = false;
        settings.maxWebSocketMessageBytes = kMessageCap;
        testsupport::TestServer server(settings);

        PhoenixTestClient client(server);
        QVERIFY(client.waitConnected());
        client.socket().setOutgoingFrameSize(frameSize);
        QSignalSpy closed(&client.socket(), &QWebSocket::disconnected);

        // Under the cap: answered as usual.
        const QString small = client.send(u"phoenix"_s, u"heartbeat"_s, {{u"pad"_s, QString(700, u'x')}});
        QTRY_VERIFY_WITH_TIMEOUT(!client.replyTo(small).isEmpty(), 10000);

        client.send(u"phoenix"_s, u"heartbeat"_s, {{u"pad"_s, QString(2 * kMessageCap, u'x')}});
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 10000);
        QCOMPARE(client.socket().closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    }
};

PIMBROOK_TEST_CLASS(WebSocketLimitsTest)
#include "test_websocket_limits.moc"
