#include "server_process.h"
#include "test_registry.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using serverprocess::Served;

namespace {

// One GET /health over a new TLS connection, told as it ends: whether it was answered 200.
class HealthCheck : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(bool answered)>;

    HealthCheck(quint16 port, Done done, int timeoutMs = 10'000)
        : m_done(std::move(done)) {
        m_socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        connect(&m_socket, &QSslSocket::encrypted, this, [this] {
            m_socket.write("GET /health HTTP/1.1\r\nhost: 127.0.0.1\r\nconnection: close\r\n\r\n");
        });
        connect(&m_socket, &QIODevice::readyRead, this, [this] {
            m_answer += m_socket.readAll();
            if (m_answer.contains("\r\n\r\n")) finish(m_answer.startsWith("HTTP/1.1 200"));
        });
        connect(&m_socket, &QAbstractSocket::errorOccurred, this, [this] { finish(false); });
        m_timeout.setSingleShot(true);
        connect(&m_timeout, &QTimer::timeout, this, [this] { finish(false); });
        m_timeout.start(timeoutMs);
        m_socket.connectToHostEncrypted(u"127.0.0.1"_s, port);
    }

private:
    void finish(bool answered) {
        if (!m_done) return;
        m_timeout.stop();
        m_socket.abort();
        const Done done = std::exchange(m_done, {});
        done(answered);
    }

    QSslSocket m_socket;
    QByteArray m_answer;
    Done m_done;
    QTimer m_timeout;
};

// A client far away: everything it sends and receives crosses this link `oneWayMs` late, and it reaches
// the server from `from` (127.0.0.N). The server's side of the connection opens at once: it sees a socket
// that stays silent until the ClientHello has crossed.
class SlowLink : public QObject {
    Q_OBJECT
public:
    SlowLink(quint16 serverPort, QString from, int oneWayMs)
        : m_serverPort(serverPort)
        , m_from(std::move(from))
        , m_oneWayMs(oneWayMs) {
        connect(&m_near, &QTcpServer::newConnection, this, &SlowLink::join);
        m_near.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_near.serverPort(); }

private:
    void join() {
        QTcpSocket* client = m_near.nextPendingConnection();
        auto* server = new QTcpSocket(this);
        server->bind(QHostAddress(m_from));
        server->connectToHost(QHostAddress::LocalHost, m_serverPort);
        forward(client, server);
        forward(server, client);
    }
    void forward(QTcpSocket* from, QTcpSocket* to) {
        const QPointer<QTcpSocket> target(to);
        connect(from, &QIODevice::readyRead, this, [this, from, target] {
            const QByteArray bytes = from->readAll();
            QTimer::singleShot(m_oneWayMs, Qt::PreciseTimer, this, [target, bytes] {
                if (target) target->write(bytes);
            });
        });
        connect(from, &QAbstractSocket::disconnected, this, [this, target] {
            QTimer::singleShot(m_oneWayMs, Qt::PreciseTimer, this, [target] {
                if (target) target->disconnectFromHost();
            });
        });
    }

    QTcpServer m_near;
    quint16 m_serverPort;
    QString m_from;
    int m_oneWayMs;
};

// Sockets opened at `perSecond` round the addresses and left silent; each closed when the server drops it
// or after six seconds. On a thread of its own, so that the slow client's link keeps its time.
class SilentFlood : public QObject {
    Q_OBJECT
public:
    class Thread : public QThread {
    public:
        Thread(quint16 port, QStringList addresses, int perSecond)
            : m_port(port)
            , m_addresses(std::move(addresses))
            , m_perSecond(perSecond) {
            start();
        }
        ~Thread() override {
            quit();
            wait();
        }
        int opened() const { return m_opened; }

    protected:
        void run() override {
            SilentFlood flood(m_port, m_addresses, m_perSecond);
            connect(&flood, &SilentFlood::progress, &flood, [this](int opened) { m_opened = opened; });
            exec();
        }

    private:
        quint16 m_port;
        QStringList m_addresses;
        int m_perSecond;
        std::atomic<int> m_opened = 0;
    };

    SilentFlood(quint16 port, QStringList addresses, int perSecond)
        : m_port(port)
        , m_addresses(std::move(addresses))
        , m_perTick(qMax(1, perSecond / 100)) {
        connect(&m_tick, &QTimer::timeout, this, &SilentFlood::tick);
        m_tick.start(perSecond >= 100 ? 10 : 1000 / perSecond);
        m_running.start();
    }
    ~SilentFlood() override {
        for (const Open& open : m_open)
            delete open.socket;
    }
Q_SIGNALS:
    void progress(int opened);

private:
    void tick() {
        // As many as the time says, whatever a busy machine made of the timer.
        const qint64 now = m_running.elapsed();
        const qint64 due = now * m_perTick / m_tick.interval();
        while (m_opened < due) {
            auto* socket = new QTcpSocket;
            socket->bind(QHostAddress(m_addresses.at(m_opened++ % m_addresses.size())));
            socket->connectToHost(QHostAddress::LocalHost, m_port);
            m_open.push_back({socket, now});
        }
        Q_EMIT progress(m_opened);
        std::erase_if(m_open, [now](const Open& open) {
            if (open.socket->state() != QAbstractSocket::UnconnectedState && now - open.since < 6000)
                return false;
            delete open.socket;
            return true;
        });
    }

    struct Open {
        QTcpSocket* socket;
        qint64 since;
    };
    quint16 m_port;
    QStringList m_addresses;
    int m_perTick;
    QTimer m_tick;
    QElapsedTimer m_running;
    int m_opened = 0;
    std::deque<Open> m_open;
};

QStringList addresses(const QString& prefix, int count) {
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list.append(prefix + QString::number(i));
    return list;
}

} // namespace

// The built server over TLS as a school's network meets it: many apps behind one address at once, a
// steady load, and sockets opened and left silent while an honest client far away connects.
class TlsCrowdsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        m_served = serverprocess::serve(m_folder->filePath(u"data"_s), {u"--tls"_s});
        QVERIFY(m_served.baseUrl.startsWith(u"https://"_s));
        m_port = quint16(QUrl(m_served.baseUrl).port());
    }
    void cleanup() {
        m_served.stop();
        m_folder.reset();
    }

    // Every app of a school behind one address reconnecting at once (after a restart of the server).
    void clientsBehindOneAddressAreAllServed_data() {
        QTest::addColumn<int>("clients");
        QTest::newRow("16 at once") << 16;
        QTest::newRow("40 at once") << 40;
    }
    void clientsBehindOneAddressAreAllServed() {
        QFETCH(int, clients);
        int answered = 0;
        int failed = 0;
        std::vector<std::unique_ptr<HealthCheck>> checks;
        for (int i = 0; i < clients; ++i)
            checks.push_back(
                std::make_unique<HealthCheck>(m_port, [&](bool ok) { ++(ok ? answered : failed); }));
        QTRY_COMPARE_WITH_TIMEOUT(answered + failed, clients, 15'000);
        QCOMPARE(answered, clients);
    }

    // Thirty clients, each with a new connection for every request, for a few seconds: nothing fails.
    void aSteadyLoadHasNoErrors() {
        constexpr int kClients = 30;
        int answered = 0;
        int failed = 0;
        bool loading = true;
        std::vector<std::unique_ptr<HealthCheck>> checks(kClients);
        // Each client's next check starts once the last one's own signal has returned.
        std::function<void(int)> next = [&](int client) {
            QTimer::singleShot(0, this, [&, client] {
                if (!loading) {
                    checks[client].reset();
                    return;
                }
                checks[client] = std::make_unique<HealthCheck>(m_port, [&, client](bool ok) {
                    ++(ok ? answered : failed);
                    next(client);
                });
            });
        };
        for (int i = 0; i < kClients; ++i)
            next(i);
        QTest::qWait(4000);
        loading = false;
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(checks.begin(), checks.end(), [](const auto& check) { return !check; }), 15'000);
        QCOMPARE(failed, 0);
        QVERIFY2(answered >= kClients * 4, qPrintable(u"only %1 answered"_s.arg(answered)));
    }

    // Silent sockets opened all along, from a neighbour's address, from the client's own or from 64
    // addresses, while a client 200 ms (or, on a bad Wi-Fi, 3 s) away connects: it is answered within its
    // time, its handshake never given up for theirs.
    void silentFloodsKeepNoSlowClientOut_data() {
        QTest::addColumn<int>("roundTripMs");
        QTest::addColumn<QStringList>("floodFrom");
        QTest::addColumn<int>("perSecond");
        QTest::addColumn<int>("withinMs");
        const QString own = u"127.0.3.1"_s;
        QTest::newRow("200 ms away, 50 a second from a neighbour")
            << 200 << QStringList{u"127.0.2.1"_s} << 50 << 3000;
        QTest::newRow("200 ms away, 50 a second from its own address")
            << 200 << QStringList{own} << 50 << 3000;
        QTest::newRow("200 ms away, 800 a second from 64 addresses")
            << 200 << addresses(u"127.0.4."_s, 64) << 800 << 3000;
        QTest::newRow("3 s away, 50 a second from its own address")
            << 3000 << QStringList{own} << 50 << 10'000;
        QTest::newRow("3 s away, 800 a second from 64 addresses")
            << 3000 << addresses(u"127.0.4."_s, 64) << 800 << 10'000;
    }
    void silentFloodsKeepNoSlowClientOut() {
        QFETCH(int, roundTripMs);
        QFETCH(QStringList, floodFrom);
        QFETCH(int, perSecond);
        QFETCH(int, withinMs);

        const SilentFlood::Thread flood(m_port, floodFrom, perSecond);
        QTest::qWait(1500); // the server holds all the sockets it will hold
        SlowLink link(m_port, u"127.0.3.1"_s, roundTripMs / 2);
        QElapsedTimer clock;
        clock.start();
        int outcome = -1;
        HealthCheck check(
            link.port(), [&](bool ok) { outcome = ok ? 1 : 0; }, withinMs);
        QTRY_VERIFY_WITH_TIMEOUT(outcome >= 0, withinMs + 1000);
        QVERIFY2(outcome == 1, qPrintable(u"not answered after %1 ms"_s.arg(clock.elapsed())));
        QVERIFY2(flood.opened() >= perSecond * 3 / 2,
                 qPrintable(u"only %1 silent sockets opened"_s.arg(flood.opened())));
    }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    Served m_served;
    quint16 m_port = 0;
};

PIMBROOK_TEST_CLASS(TlsCrowdsTest)
#include "test_tls_crowds.moc"
