/*
 * Checks that a WakeWindow stays awake for its configured length after keepAwake and not at all
 * when that length is zero. It then checks that a running server, once its requests are answered,
 * uses almost no CPU while idle. The CPU figure comes from the process clock, so every thread's
 * spinning counts.
 */
#include "http/wake_window.h"
#include "raw_http.h"
#include "test_registry.h"
#include "test_server.h"

#include <QTest>
#include <ctime>

using namespace std::chrono_literals;
using testsupport::TestServer;

namespace {

// Reads the CPU time of the whole process, all threads included, so I/O threads still polling
// would show up here even though the test thread only sleeps.
std::chrono::nanoseconds processCpu() {
    timespec spent{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
    return std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
}

} // namespace

// Threads poll for a moment after work, then sleep again: an idle server costs no CPU.
class WakeWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pollsForItsLengthThenSleeps_data() {
        QTest::addColumn<int>("micros");
        QTest::addColumn<bool>("wakes");
        QTest::newRow("a millisecond") << 1000 << true;
        QTest::newRow("off") << 0 << false;
    }
    void pollsForItsLengthThenSleeps() {
        QFETCH(int, micros);
        QFETCH(bool, wakes);
        // With 1000 µs the window is awake straight after keepAwake; with 0 it never wakes, so
        // awake() is false at once.
        server::WakeWindow window{std::chrono::microseconds(micros)};
        window.keepAwake();
        QCOMPARE(window.awake(), wakes);
        // In both rows the window must fall back to sleeping within 200 ms of wall time.
        QTRY_VERIFY_WITH_TIMEOUT(!window.awake(), 200);
    }

    void idleServerSleeps() {
        server::ServerSettings settings;
        settings.logRequests = false;
        settings.ioThreads = 2;
        TestServer server(settings);
        const QByteArray health = rawRequest("GET /health HTTP/1.1", {});
        // Four connections each send two health requests in one write, so both I/O threads get
        // work and open their windows.
        for (int c = 0; c < 4; ++c) {
            RawHttp client(server.url());
            client.send(health + health);
            QVERIFY(client.answer());
            QVERIFY(client.answer());
        }
        QTest::qWait(50); // past every window
        const auto before = processCpu();
        QTest::qWait(300);
        const auto spent = processCpu() - before;
        // Over 300 ms of wall time, 60 ms of CPU is the bound; a thread still polling would exceed
        // it.
        QVERIFY2(spent < 60ms, qPrintable(QStringLiteral("%1 ms of CPU while idle").arg(spent / 1ms)));
    }
};

PIMBROOK_TEST_CLASS(WakeWindowTest)
#include "test_wake_window.moc"
