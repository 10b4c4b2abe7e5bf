#include "auth/password_hasher.h"
#include "raw_http.h"
#include "test_registry.h"
#include "test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using testsupport::SeededUser;
using testsupport::TestServer;

namespace {

const QString kReadsSchool = u"school-reads"_s;
constexpr int kLargeRows = 40000;

server::ServerSettings withWorkers(int workers) {
    server::ServerSettings settings;
    settings.logRequests = false;
    settings.readWorkers = workers;
    settings.signInAttemptsPerAddress = 0;
    settings.signInAttemptsPerEmail = 0;
    return settings;
}

} // namespace

// Data reads are answered by worker threads with their own database connections: a long
// answer holds up no other request, and every read still sees every committed write.
class ConcurrentReadsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    SeededUser m_admin;
    QString m_token;

    void startServer(int workers) {
        m_server = std::make_unique<TestServer>(withWorkers(workers));
        m_server->createSchool(u"Scuola Letture"_s, kReadsSchool);
        m_admin = m_server->createUser(kReadsSchool, u"ADMIN"_s, u"admin@letture.it"_s);
        m_token = m_server->signIn(m_admin);
        m_server->seed(u"children"_s, {QJsonObject{{u"id"_s, u"child-1"_s},
                                                   {u"school_id"_s, kReadsSchool},
                                                   {u"first_name"_s, u"Ada"_s},
                                                   {u"last_name"_s, u"Neri"_s},
                                                   {u"date_of_birth"_s, u"2021-05-01"_s}}});
    }

    void seedDiary(int rows) {
        QJsonArray batch;
        for (int i = 0; i < rows; ++i) {
            batch.append(
                QJsonObject{{u"id"_s, u"event-%1"_s.arg(i)},
                            {u"school_id"_s, kReadsSchool},
                            {u"child_id"_s, u"child-1"_s},
                            {u"title"_s, u"Diario"_s},
                            {u"description"_s, u"Una giornata serena al nido, con il pranzo finito"_s},
                            {u"author_id"_s, m_admin.id},
                            {u"type"_s, u"activity"_s},
                            {u"date"_s, u"2024-01-01T08:00:00"_s}});
            if (batch.size() == 5000 || i + 1 == rows) {
                m_server->seed(u"daily_events"_s, batch);
                batch = {};
            }
        }
    }

    QByteArray readRequest(const QByteArray& pathAndQuery) const {
        return rawRequest(
            "GET " + pathAndQuery + " HTTP/1.1",
            {"apikey: " + m_server->anonKey().toLatin1(), "Authorization: Bearer " + m_token.toLatin1()});
    }

private Q_SLOTS:
    void cleanup() { m_server.reset(); }

    // A short read while the workers are idle is answered at once, on the event loop; so is every
    // read without workers.
    void shortReadIsAnsweredAtOnce_data() {
        QTest::addColumn<int>("workers");
        QTest::newRow("four workers") << 4;
        QTest::newRow("no workers") << 0;
    }
    void shortReadIsAnsweredAtOnce() {
        QFETCH(int, workers);
        startServer(workers);
        std::optional<server::ApiResponse> answer;
        m_server->backend().serve(
            m_server->exchange("GET", u"/rest/v1/children"_s, "select=id,first_name", m_token),
            [&answer](server::ApiResponse response) { answer = response; });
        QVERIFY(answer.has_value());
        QCOMPARE(answer->status, 200);
        QCOMPARE(QJsonDocument::fromJson(answer->body).array(),
                 (QJsonArray{QJsonObject{{u"id"_s, u"child-1"_s}, {u"first_name"_s, u"Ada"_s}}}));
    }

    // A read past the event loop's budget is left to a worker, which answers it whole; the cut
    // short attempt is no failure worth a warning.
    void longReadLeavesTheEventLoop() {
        startServer(4);
        seedDiary(kLargeRows);
        QTest::failOnWarning(QRegularExpression(u"statement failed|read failed"_s));
        std::optional<server::ApiResponse> answer;
        m_server->backend().serve(m_server->exchange("GET", u"/rest/v1/daily_events"_s,
                                                     "select=*&school_id=eq." + kReadsSchool.toLatin1(),
                                                     m_token),
                                  [&answer](server::ApiResponse response) { answer = response; });
        QVERIFY(!answer.has_value());
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 30000);
        QCOMPARE(answer->status, 200);
        // Streamed from the worker: the body follows the head.
        QVERIFY(answer->stream);
    }

    // A small read sent while a large answer is being built gets its answer first.
    void aLongAnswerHoldsUpNoOne() {
        startServer(4);
        seedDiary(kLargeRows);

        RawHttp large(m_server->url());
        large.send(readRequest("/rest/v1/daily_events?select=*&school_id=eq." + kReadsSchool.toLatin1()));
        QTest::qWait(20); // the large request is read and under way

        RawHttp small(m_server->url());
        small.send(readRequest("/rest/v1/children?select=id&limit=20"));
        const auto smallAnswer = small.answer();
        QVERIFY(smallAnswer);
        QCOMPARE(smallAnswer->status, 200);
        // A long answer streams (its head may already be out); it must not have finished first.
        std::optional<RawAnswer> largeAnswer = large.answer(0);
        QVERIFY2(!largeAnswer, "the large answer was finished before the small one");

        largeAnswer = large.answer(60000);
        QVERIFY(largeAnswer);
        QCOMPARE(largeAnswer->status, 200);
        QCOMPARE(QJsonDocument::fromJson(largeAnswer->body).array().size(), kLargeRows);
    }

    // Each read runs on a connection of its own, and still sees every write answered before it.
    void readsSeeEveryAnsweredWrite() {
        startServer(4);
        const auto headers = m_server->headersFor(m_token);
        for (int i = 0; i < 20; ++i) {
            const QJsonObject row{{u"id"_s, u"note-%1"_s.arg(i)},  {u"school_id"_s, kReadsSchool},
                                  {u"child_id"_s, u"child-1"_s},   {u"title"_s, u"Nota"_s},
                                  {u"description"_s, u"Pranzo"_s}, {u"author_id"_s, m_admin.id},
                                  {u"type"_s, u"meal"_s},          {u"date"_s, u"2025-03-05T12:30:00"_s}};
            QCOMPARE(m_server->send("POST", u"/rest/v1/daily_events"_s, headers, QJsonDocument(row).toJson())
                         .status,
                     201);
            const auto read =
                m_server->send("GET", u"/rest/v1/daily_events?select=id&order=id.asc"_s, headers);
            QCOMPARE(read.status, 200);
            QCOMPARE(read.array().size(), i + 1);
        }
    }

    // Password checks run on their own threads: a read sent after a burst of sign-ins is
    // answered before the burst is through.
    void signInsHoldUpNoRead() {
        startServer(4);
        // The burst must weigh what it weighs on a real server: guesses against an account hashed at
        // the server's own cost, not the tests' least one.
        server::PasswordHasher::setCost(server::PasswordCost{});
        const auto restoreCost =
            qScopeGuard([] { server::PasswordHasher::setCost(server::PasswordCost::least()); });
        m_server->createUser(kReadsSchool, u"PARENT"_s, u"costly@letture.it"_s);
        const QByteArray anon = m_server->anonKey().toLatin1();
        std::vector<std::unique_ptr<RawHttp>> guessers;
        // Two hashing threads take at least six rounds of checks for these.
        for (int i = 0; i < 12; ++i) {
            guessers.push_back(std::make_unique<RawHttp>(m_server->url()));
            const QByteArray body = QJsonDocument(QJsonObject{{u"email"_s, u"costly@letture.it"_s},
                                                              {u"password"_s, u"guess-%1"_s.arg(i)}})
                                        .toJson(QJsonDocument::Compact);
            guessers.back()->send(rawRequest("POST /auth/v1/token?grant_type=password HTTP/1.1",
                                             {"apikey: " + anon, "Content-Type: application/json",
                                              "Content-Length: " + QByteArray::number(body.size())},
                                             body));
        }
        RawHttp reader(m_server->url());
        reader.send(readRequest("/rest/v1/children?select=id&limit=20"));
        const auto answer = reader.answer();
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        std::vector<std::optional<RawAnswer>> refusals;
        for (auto& guesser : guessers)
            refusals.push_back(guesser->answer(0));
        QVERIFY2(std::count(refusals.begin(), refusals.end(), std::nullopt) > 0,
                 "every sign-in was answered before the read");
        for (size_t i = 0; i < guessers.size(); ++i) {
            if (!refusals[i]) refusals[i] = guessers[i]->answer();
            QVERIFY(refusals[i]);
            QCOMPARE(refusals[i]->status, 400);
        }
    }
};

PIMBROOK_TEST_CLASS(ConcurrentReadsTest)
#include "test_concurrent_reads.moc"
