#include "core/body_stream.h"
#include "raw_http.h"
#include "test_registry.h"
#include "test_server.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <malloc.h>
#include <memory>
#include <thread>
#include <vector>
#include <zlib.h>

using namespace Qt::StringLiterals;
using server::BodyStream;
using testsupport::TestServer;

namespace {

const QString kStreamsSchool = u"school-streams"_s;
constexpr int kRows = 50000;
// Long enough that the whole diary is some tens of megabytes of JSON.
const QString kDescription =
    QString(u"Una giornata serena al nido, con il pranzo finito e il riposo. "_s).repeated(8);

// Resident memory of the heap and the stacks: the database file's mapped pages left out, since each
// reading connection maps it anew.
qint64 anonymousKb() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:")) return line.mid(8).trimmed().split(' ').first().toLongLong();
    return -1;
}

QByteArray gunzip(const QByteArray& packed) {
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    QByteArray out;
    char buffer[64 * 1024];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

} // namespace

// A long read answer goes to the socket as it is produced, at the pace the client takes it:
// the server holds a bounded part of it whatever its length, and short requests are answered
// while long answers are still under way.
class StreamedAnswersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    QString m_token;
    QString m_adminId;

    QByteArray readRequest(const QByteArray& query, const QByteArray& acceptEncoding = {}) const {
        QList<QByteArray> headers{"apikey: " + m_server->anonKey().toLatin1(),
                                  "Authorization: Bearer " + m_token.toLatin1()};
        if (!acceptEncoding.isEmpty()) headers.append("Accept-Encoding: " + acceptEncoding);
        return rawRequest("GET /rest/v1/daily_events?" + query + " HTTP/1.1", headers);
    }

private Q_SLOTS:
    void initTestCase() {
        server::ServerSettings settings;
        settings.logRequests = false;
        settings.readWorkers = 4;
        m_server = std::make_unique<TestServer>(settings);
        m_server->createSchool(u"Scuola Flussi"_s, kStreamsSchool);
        const auto admin = m_server->createUser(kStreamsSchool, u"ADMIN"_s, u"admin@flussi.it"_s);
        m_token = m_server->signIn(admin);
        m_adminId = admin.id;
        QJsonArray batch;
        for (int i = 0; i < kRows; ++i) {
            batch.append(QJsonObject{{u"id"_s, u"event-%1"_s.arg(i, 6, 10, QChar(u'0'))},
                                     {u"school_id"_s, kStreamsSchool},
                                     {u"title"_s, u"Diario"_s},
                                     {u"description"_s, kDescription},
                                     {u"author_id"_s, admin.id},
                                     {u"type"_s, u"activity"_s},
                                     {u"date"_s, u"2024-01-01T08:00:00"_s}});
            if (batch.size() == 5000) {
                m_server->seed(u"daily_events"_s, batch);
                batch = {};
            }
        }
    }
    void cleanupTestCase() { m_server.reset(); }

    // The producer waits while the reader is a capacity behind, and a reader that goes frees it.
    void aStreamHoldsNoMoreThanItsCapacity() {
        BodyStream stream(4096);
        std::atomic<int> written{0};
        std::thread producer([&] {
            for (int i = 0; i < 20; ++i) {
                if (!stream.write(QByteArray(1024, char('a' + i)))) return;
                ++written;
            }
            stream.finish();
        });
        QTest::qWait(100);
        QCOMPARE(written.load(), 4); // the fifth waits for room
        QByteArray all;
        BodyStream::State state = BodyStream::State::Open;
        while (state != BodyStream::State::Finished) {
            const QByteArray piece = stream.take(&state);
            QVERIFY(piece.size() <= 5 * 1024);
            all += piece;
            if (piece.isEmpty()) QTest::qWait(1);
        }
        producer.join();
        QCOMPARE(all.size(), 20 * 1024);
        QCOMPARE(all.at(19 * 1024), 't');

        BodyStream abandoned(1024);
        std::thread stuck([&] {
            while (abandoned.write(QByteArray(512, 'x'))) {
            }
        });
        QTest::qWait(50);
        abandoned.cancel();
        stuck.join(); // returns only because the write gave up
    }

    void aLongAnswerGoesInChunks_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("whole diary") << QByteArray("select=*&order=id.asc") << QByteArray() << 0 << kRows;
        QTest::newRow("whole diary, gzip")
            << QByteArray("select=*&order=id.asc") << QByteArray("gzip") << 0 << kRows;
        QTest::newRow("a page of it")
            << QByteArray("select=id,description&order=id.asc&limit=30000&offset=100") << QByteArray() << 100
            << 30000;
    }
    void aLongAnswerGoesInChunks() {
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, encoding);
        QFETCH(int, first);
        QFETCH(int, count);
        RawHttp client(m_server->url());
        client.send(readRequest(query, encoding));
        const auto answer = client.answer(120000);
        QVERIFY(answer);
        QVERIFY(!answer->malformed);
        QCOMPARE(answer->status, 200);
        QCOMPARE(answer->header("transfer-encoding"), QByteArray("chunked"));
        QVERIFY(answer->header("content-length").isEmpty());
        QVERIFY2(answer->chunks > 10, "the answer came in one piece");
        // The range is known before the rows are written.
        QCOMPARE(answer->header("content-range"), u"%1-%2/*"_s.arg(first).arg(first + count - 1).toLatin1());
        QCOMPARE(answer->header("content-encoding"), encoding);
        const QByteArray body = encoding.isEmpty() ? answer->body : gunzip(answer->body);
        const QJsonArray rows = QJsonDocument::fromJson(body).array();
        QCOMPARE(rows.size(), count);
        QCOMPARE(rows.first().toObject().value(u"id"_s).toString(),
                 u"event-%1"_s.arg(first, 6, 10, QChar(u'0')));
        QCOMPARE(rows.last().toObject().value(u"description"_s).toString(), kDescription);

        // The connection carries on with the next request.
        client.send(readRequest("select=id&order=id.asc&limit=2"));
        const auto next = client.answer();
        QVERIFY(next);
        QCOMPARE(QJsonDocument::fromJson(next->body).array().size(), 2);
    }

    // Rows with an embedded author go out in batches too, each batch's authors looked up together.
    void embeddedRowsGoInChunks() {
        constexpr int kNotices = 5000;
        QJsonArray notices;
        for (int i = 0; i < kNotices; ++i)
            notices.append(QJsonObject{{u"id"_s, u"notice-%1"_s.arg(i, 5, 10, QChar(u'0'))},
                                       {u"school_id"_s, kStreamsSchool},
                                       {u"title"_s, u"Avviso"_s},
                                       {u"content"_s, kDescription},
                                       // Every third has an author who is gone: its embed is null.
                                       {u"author_id"_s, i % 3 == 0 ? u"gone-user"_s : m_adminId},
                                       {u"date"_s, u"2024-02-01T08:00:00"_s}});
        m_server->seed(u"announcements"_s, notices);

        RawHttp client(m_server->url());
        client.send(rawRequest(
            "GET /rest/v1/announcements?select=id,content,profiles(first_name)&order=id.asc HTTP/1.1",
            {"apikey: " + m_server->anonKey().toLatin1(), "Authorization: Bearer " + m_token.toLatin1()}));
        const auto answer = client.answer(60000);
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QCOMPARE(answer->header("transfer-encoding"), QByteArray("chunked"));
        const QJsonArray rows = QJsonDocument::fromJson(answer->body).array();
        QCOMPARE(rows.size(), kNotices);
        for (int i : {0, 1, 2, 1999, 2000, 2001, kNotices - 1}) {
            const QJsonObject row = rows.at(i).toObject();
            QCOMPARE(row.value(u"id"_s).toString(), u"notice-%1"_s.arg(i, 5, 10, QChar(u'0')));
            QCOMPARE(row.value(u"profiles"_s).isNull(), i % 3 == 0);
        }
    }

    // The application's own client reads a streamed, compressed answer like any other.
    void theApplicationsClientReadsAStreamedAnswer() {
        const auto reply = m_server->send("GET", u"/rest/v1/daily_events?select=id&order=id.desc"_s,
                                          m_server->headersFor(m_token));
        QCOMPARE(reply.status, 200);
        const QJsonArray rows = reply.array();
        QCOMPARE(rows.size(), kRows);
        QCOMPARE(rows.first().toObject().value(u"id"_s).toString(),
                 u"event-%1"_s.arg(kRows - 1, 6, 10, QChar(u'0')));
    }

    // A client that stops reading holds up its own answer and nothing else: the server keeps a
    // bounded part of it rather than the whole.
    void aSlowReaderKeepsTheServerBounded() {
        // Memory freed by earlier tests goes back first, so that the growth is this answer's.
        malloc_trim(0);
        const qint64 before = anonymousKb();
        RawHttp slow(m_server->url());
        slow.setReadBufferSize(64 * 1024);
        slow.send(readRequest("select=*&order=id.asc"));
        QTRY_VERIFY_WITH_TIMEOUT(slow.received() > 0, 20000);
        QTest::qWait(1500); // ample time to build the whole answer, were it built whole
        const qint64 grown = anonymousKb() - before;
        qInfo("server and client grew by %lld kB while the answer waited", grown);
        QVERIFY2(grown < 24 * 1024, "the server held the answer whole");

        slow.setReadBufferSize(0);
        const auto answer = slow.answer(120000);
        QVERIFY(answer);
        QVERIFY(answer->body.size() > 30 * 1024 * 1024);
        QCOMPARE(QJsonDocument::fromJson(answer->body).array().size(), kRows);
    }

    // Long answers whose clients have stopped reading take no worker from the short requests nor a
    // turn from another long answer, and their clients' leaving releases them.
    void shortRequestsPassLongOnesInFlight() {
        std::vector<std::unique_ptr<RawHttp>> stalled;
        for (int i = 0; i < 8; ++i) {
            stalled.push_back(std::make_unique<RawHttp>(m_server->url()));
            stalled.back()->setReadBufferSize(64 * 1024);
            stalled.back()->send(readRequest("select=*&order=id.asc"));
        }
        for (auto& client : stalled)
            QTRY_VERIFY_WITH_TIMEOUT(client->received() > 0, 30000);

        for (int i = 0; i < 5; ++i) {
            RawHttp small(m_server->url());
            small.send(readRequest("select=id&order=id.asc&limit=20"));
            const auto answer = small.answer(5000);
            QVERIFY2(answer, "a short request waited behind the long ones");
            QCOMPARE(answer->status, 200);
            QCOMPARE(QJsonDocument::fromJson(answer->body).array().size(), 20);
        }
        // Only a few long answers produce at once, and one waiting for its client gives its turn up:
        // a long answer whose client reads is not held behind the stalled ones.
        RawHttp reading(m_server->url());
        reading.send(readRequest("select=id&order=id.asc"));
        const auto whole = reading.answer(60000);
        QVERIFY2(whole, "a long answer waited behind stalled ones");
        QCOMPARE(QJsonDocument::fromJson(whole->body).array().size(), kRows);
        for (auto& client : stalled)
            client->close();
        stalled.clear();
        // Their producers gave up: the server still answers, and stops cleanly after the test.
        const auto reply = m_server->send("GET", u"/rest/v1/daily_events?select=id&limit=1"_s,
                                          m_server->headersFor(m_token));
        QCOMPARE(reply.status, 200);
        // The threads back from long answers take their places again and their stand-ins leave: the
        // pool is its own size once more, however many long answers went by.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->backend().readers()->threadCount(), 4, 10000);
        for (int i = 0; i < 3; ++i) {
            RawHttp again(m_server->url());
            again.send(readRequest("select=id&order=id.asc"));
            QVERIFY(again.answer(60000));
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_server->backend().readers()->threadCount(), 4, 10000);
    }
};

PIMBROOK_TEST_CLASS(StreamedAnswersTest)
#include "test_streamed_answers.moc"
