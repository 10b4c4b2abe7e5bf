#include "http/tls_listener.h"
#include "test_registry.h"
#include "tls/tls_identity.h"

#include <QRegularExpression>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTest>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using server::TlsHandshakeLimits;
using server::TlsListener;

namespace {

// The first bytes of a ClientHello, the rest never sent: a handshake begun and left hanging.
const QByteArray kHalfAHello("\x16\x03\x01\x02\x00\x01", 6);

QSslConfiguration serverConfiguration() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto [certificate, key] = server::makeSelfSigned(u"scuola"_s, now.addDays(-1), now.addDays(30));
    const server::TlsIdentity identity{
        QSslCertificate(certificate), {}, QSslKey(key, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey)};
    return identity.serverConfiguration();
}

// One listener on loopback with small bounds; connections through their handshake are kept here.
class Listener {
public:
    explicit Listener(TlsHandshakeLimits limits)
        : m_listener(serverConfiguration(), limits) {
        QObject::connect(&m_listener, &QTcpServer::pendingConnectionAvailable, &m_listener, [this] {
            while (m_listener.hasPendingConnections())
                m_through.emplace_back(m_listener.nextPendingConnection());
        });
        m_listener.listen(QHostAddress::LocalHost);
    }
    TlsListener& operator*() { return m_listener; }
    TlsListener* operator->() { return &m_listener; }
    int through() const { return int(m_through.size()); }

    // A plain socket from `from` (127.0.0.N), connected, that sends `bytes` (nothing: a silent one).
    std::unique_ptr<QTcpSocket> open(const QString& from, const QByteArray& bytes = {}) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->bind(QHostAddress(from));
        socket->connectToHost(QHostAddress::LocalHost, m_listener.serverPort());
        socket->waitForConnected(5000);
        if (!bytes.isEmpty()) {
            socket->write(bytes);
            socket->flush();
        }
        // Taken in (and its bytes read) by the listener before the next one comes, so that the order is the
        // order here. Where it takes another's place, the count stays: the wait is then its longest.
        const int held = m_listener.held();
        QTest::qWaitFor([&] { return m_listener.held() != held; }, 50);
        if (!bytes.isEmpty()) QTest::qWait(20);
        return socket;
    }

    // A TLS client from 127.0.0.1 (accepting the self-signed certificate unless `refusing`).
    std::unique_ptr<QSslSocket> client(bool refusing = false) {
        auto socket = std::make_unique<QSslSocket>();
        if (!refusing) socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->connectToHostEncrypted(u"127.0.0.1"_s, m_listener.serverPort());
        return socket;
    }

private:
    TlsListener m_listener;
    std::vector<std::unique_ptr<QTcpSocket>> m_through;
};

bool isOpen(const std::unique_ptr<QTcpSocket>& socket) {
    return socket->state() == QAbstractSocket::ConnectedState;
}

} // namespace

// The TLS side of the listener, bound small: handshakes begun are never given up for newer connections,
// the ones over the bounds wait their turn, and only silent sockets make room.
class TlsHandshakesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Two handshakes hang from the clients' address, the most it may have under way: three more clients
    // from there wait, untouched, and go through one by one once a place is free.
    void handshakesOverTheBoundWaitTheirTurn() {
        Listener listener({10'000, 2, 8, 8, 16});
        const auto first = listener.open(u"127.0.0.1"_s, kHalfAHello);
        const auto second = listener.open(u"127.0.0.1"_s, kHalfAHello);
        QCOMPARE(listener->handshakes(), 2);

        std::vector<std::unique_ptr<QSslSocket>> clients;
        for (int i = 0; i < 3; ++i)
            clients.push_back(listener.client());
        QTRY_COMPARE(listener->held(), 5);
        QTest::qWait(300);
        QCOMPARE(listener->handshakes(), 2);
        QCOMPARE(listener.through(), 0);
        QVERIFY(isOpen(first) && isOpen(second));

        QTest::ignoreMessage(QtWarningMsg,
                             "TLS handshake with 127.0.0.1 failed: The remote host closed the connection");
        first->abort();
        for (const auto& client : clients)
            QTRY_VERIFY(client->isEncrypted());
        QCOMPARE(listener.through(), 3);
        QVERIFY(isOpen(second)); // never dropped for the newer ones
        QCOMPARE(listener->handshakes(), 1);
    }

    // An address with no handshake under way starts one even when the others have taken every place.
    void anAddressWithoutAHandshakeStartsOneBeyondTheTotal() {
        Listener listener({10'000, 2, 2, 8, 16});
        const auto first = listener.open(u"127.0.0.2"_s, kHalfAHello);
        const auto second = listener.open(u"127.0.0.2"_s, kHalfAHello);
        QCOMPARE(listener->handshakes(), 2);
        const auto client = listener.client();
        QTRY_VERIFY(client->isEncrypted());
        QVERIFY(isOpen(first) && isOpen(second));
    }

    // Over an address's share the oldest of its silent sockets goes, never its handshake under way; over
    // the bound in all, the oldest silent one of the address holding the most.
    void silentSocketsMakeRoom() {
        Listener listener({10'000, 2, 8, 4, 6});
        const auto begun = listener.open(u"127.0.0.2"_s, kHalfAHello);
        std::vector<std::unique_ptr<QTcpSocket>> a;
        for (int i = 0; i < 4; ++i)
            a.push_back(listener.open(u"127.0.0.2"_s));
        QTRY_VERIFY(!isOpen(a[0]));
        QVERIFY(isOpen(begun) && isOpen(a[1]) && isOpen(a[2]) && isOpen(a[3]));

        const auto b = listener.open(u"127.0.0.3"_s);
        const auto c = listener.open(u"127.0.0.4"_s);
        QCOMPARE(listener->held(), 6);
        const auto d = listener.open(u"127.0.0.5"_s);
        QTRY_VERIFY(!isOpen(a[1]));
        QTest::qWait(100);
        QVERIFY(isOpen(begun) && isOpen(a[2]) && isOpen(a[3]) && isOpen(b) && isOpen(c) && isOpen(d));
        QCOMPARE(listener->held(), 6);

        // Nothing silent left to give way at an address whose every socket has begun: the newcomer goes.
        Listener busy({10'000, 2, 8, 3, 16});
        std::vector<std::unique_ptr<QTcpSocket>> begunAll;
        for (int i = 0; i < 3; ++i)
            begunAll.push_back(busy.open(u"127.0.0.2"_s, kHalfAHello));
        QCOMPARE(busy->handshakes(), 2); // and one waiting
        const auto newcomer = busy.open(u"127.0.0.2"_s);
        QTRY_VERIFY(!isOpen(newcomer));
        for (const auto& socket : begunAll)
            QVERIFY(isOpen(socket));
    }

    // What is given up, and when: silence and a hanging handshake after their time, anything but TLS at
    // once.
    void socketsThatDoNotFinishAreDropped_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<int>("withinMs");
        QTest::newRow("nothing") << QByteArray() << 3000;
        QTest::newRow("half a hello") << kHalfAHello << 3000;
        QTest::newRow("plain HTTP") << QByteArray("GET / HTTP/1.1\r\n\r\n") << 250;
    }
    void socketsThatDoNotFinishAreDropped() {
        QFETCH(QByteArray, sent);
        QFETCH(int, withinMs);
        Listener listener({400, 2, 8, 8, 16});
        if (sent == kHalfAHello) QTest::ignoreMessage(QtWarningMsg, "TLS handshake with 127.0.0.2 timed out");
        const auto socket = listener.open(u"127.0.0.2"_s, sent);
        QTRY_VERIFY_WITH_TIMEOUT(!isOpen(socket), withinMs);
        QCOMPARE(listener->held(), 0);
        QCOMPARE(listener->handshakes(), 0);
    }

    // A computer refusing the certificate (its fingerprint changed) is named in the log, once a minute.
    void aClientRefusingTheCertificateIsLogged() {
        Listener listener({5000, 2, 8, 8, 16});
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"^TLS handshake with 127\\.0\\.0\\.1 failed: "_s));
        const auto refusing = listener.client(true);
        QTRY_COMPARE(refusing->state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(listener->held(), 0);

        QTest::failOnWarning(QRegularExpression(u"^TLS handshake"_s));
        const auto again = listener.client(true);
        QTRY_COMPARE(again->state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(listener->held(), 0);
        const auto accepting = listener.client();
        QTRY_VERIFY(accepting->isEncrypted());
    }
};

PIMBROOK_TEST_CLASS(TlsHandshakesTest)
#include "test_tls_handshakes.moc"
