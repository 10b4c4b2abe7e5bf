/*
 * Runs the HTTP server with the sockets on the listener's thread, on one thread and on three
 * threads, and drives it with raw requests. The two helpers build a byte-exact POST that writes
 * one chat row and a GET that reads that same row back by id. The first test concatenates several
 * write/read pairs per client into a single send and then reads the answers in order, so each read
 * can only find its row if the write ahead of it is already done. The second test destroys the
 * server while requests are still underway and checks that every client's socket is closed from
 * the server side.
 */
#include "raw_http.h"
#include "test_registry.h"
#include "test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using testsupport::TestServer;

namespace {

// Both tests create a school with this id, and every chat row written names it in school_id.
const QString kLanesSchool = u"school-lanes"_s;

// Builds the body as compact JSON first so that content-length matches it exactly, since requests
// sent back to back can only be split by that length.
QByteArray writeChat(const QString& key, const QString& id) {
    const QByteArray body = QJsonDocument(QJsonObject{{u"id"_s, id},
                                                      {u"school_id"_s, kLanesSchool},
                                                      {u"sender_id"_s, u"someone"_s},
                                                      {u"content"_s, u"Ciao"_s},
                                                      {u"scope"_s, u"GLOBAL"_s}})
                                .toJson(QJsonDocument::Compact);
    return rawRequest("POST /rest/v1/chat_messages HTTP/1.1",
                      {"apikey: " + key.toLatin1(), "content-type: application/json",
                       "content-length: " + QByteArray::number(body.size())},
                      body);
}

// Selects only id and filters with id=eq, so a row that was written comes back as a one-element
// array.
QByteArray readChat(const QString& key, const QString& id) {
    return rawRequest("GET /rest/v1/chat_messages?select=id&id=eq." + id.toLatin1() + " HTTP/1.1",
                      {"apikey: " + key.toLatin1()});
}

} // namespace

// Where the connections live does not change what a client sees: with the sockets on the listener's
// thread or on threads of their own, pipelined requests are answered in order, each write before
// the read that follows it, and every request has its line in the log.
class IoThreadsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The value 0 keeps the sockets on the listener's thread, and 1 and 3 give them threads of
    // their own.
    void pipelinedRequestsAreAnsweredInOrder_data() {
        QTest::addColumn<int>("ioThreads");
        QTest::newRow("on the listener's thread") << 0;
        QTest::newRow("one thread") << 1;
        QTest::newRow("three threads") << 3;
    }
    void pipelinedRequestsAreAnsweredInOrder() {
        QFETCH(int, ioThreads);
        server::ServerSettings settings;
        settings.ioThreads = ioThreads;
        TestServer server(settings);
        QStringList logged;
        // The sink records every log line, so the final count can prove that each request was
        // logged.
        server.backend().setLogSink([&logged](const QString& line) { logged.append(line); });
        server.createSchool(u"Scuola Corsie"_s, kLanesSchool);
        const QString key = server.serviceKey();

        // With 6 clients and 4 rounds, the server receives 24 writes and 24 reads.
        constexpr int kClients = 6;
        constexpr int kRounds = 4;
        std::vector<std::unique_ptr<RawHttp>> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.push_back(std::make_unique<RawHttp>(server.url()));
            QByteArray pipelined;
            for (int r = 0; r < kRounds; ++r) {
                const QString id = u"chat-%1-%2"_s.arg(c).arg(r);
                pipelined += writeChat(key, id) + readChat(key, id);
            }
            // Every request of a client goes out in one send before any answer is read, so they
            // really are pipelined.
            clients.back()->send(pipelined);
        }
        // Answers are read one client at a time, while the other clients' answers wait in their
        // sockets.
        for (int c = 0; c < kClients; ++c) {
            for (int r = 0; r < kRounds; ++r) {
                const auto written = clients[c]->answer();
                QVERIFY(written);
                QCOMPARE(written->status, 201);
                const auto read = clients[c]->answer();
                QVERIFY(read);
                QCOMPARE(read->status, 200);
                const QJsonArray rows = QJsonDocument::fromJson(read->body).array();
                QCOMPARE(rows.size(), 1);
                // The id must be the one from this client and round, for example client 2 round 3
                // gives chat-2-3.
                QCOMPARE(rows.first()[u"id"_s].toString(), u"chat-%1-%2"_s.arg(c).arg(r));
            }
        }
        // Logging may lag behind the answers, so the count is polled until it reaches 6 × 4 × 2 =
        // 48.
        QTRY_COMPARE(logged.size(), kClients * kRounds * 2);
    }

    // A server stopped while answers are on their way back to the connections' threads goes
    // cleanly: nothing is answered on a connection that is gone, and nothing is left running.
    void stoppingWithAnswersUnderway() {
        server::ServerSettings settings;
        settings.logRequests = false;
        // Two I/O threads, so answers must travel back from the event loop to the connections'
        // threads.
        settings.ioThreads = 2;
        auto server = std::make_unique<TestServer>(settings);
        server->createSchool(u"Scuola Corsie"_s, kLanesSchool);
        const QString key = server->serviceKey();
        std::vector<std::unique_ptr<RawHttp>> clients;
        for (int c = 0; c < 8; ++c) {
            clients.push_back(std::make_unique<RawHttp>(server->url()));
            clients.back()->send(writeChat(key, u"chat-stop-%1"_s.arg(c)) +
                                 readChat(key, u"chat-stop-%1"_s.arg(c)));
        }
        // A short wait lets some requests reach the server before it is destroyed.
        QTest::qWait(2);
        server.reset();
        for (auto& client : clients)
            QVERIFY(client->closedByServer());
    }
};

PIMBROOK_TEST_CLASS(IoThreadsTest)
#include "test_io_threads.moc"
