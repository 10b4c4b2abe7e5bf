/*
 * Checks gzip on data API reads two ways: acceptedCodings feeds Accept-Encoding values straight to
 * server::acceptsGzip, and the other tests send real reads to one server built once in
 * initTestCase. That server holds one school, an admin signed in as m_token and 400 seeded
 * daily_events rows, enough for an ordered read to pass server::kCompressFromBytes. read sends
 * each GET with the admin's headers and adds accept-encoding only when one is given.
 */
#include "http/answer_compression.h"
#include "test_registry.h"
#include "test_server.h"

#include <QJsonArray>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using testsupport::TestServer;

namespace {

// The school id is passed to createSchool explicitly so the seeded rows can name it.
const QString kZipSchool = u"school-zip"_s;

} // namespace

// Large reads travel gzip-compressed to a client that accepts it; the application's client unpacks
// them by itself, and a client that does not accept gzip gets the plain answer.
class AnswerCompressionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    // Set once in initTestCase and reused by every read.
    QString m_token;

    // The query is appended after select=*&, so it must hold further parameters with no leading
    // separator.
    testsupport::HttpReply read(const QString& query, const QByteArray& acceptEncoding = {}) {
        testsupport::HttpHeaders headers = m_server->headersFor(m_token);
        if (!acceptEncoding.isEmpty()) headers.append({"accept-encoding", acceptEncoding});
        return m_server->send("GET", u"/rest/v1/daily_events?select=*&"_s + query, headers);
    }

private Q_SLOTS:
    void acceptedCodings_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("gzip");
        QTest::newRow("gzip") << QByteArray("gzip") << true;
        QTest::newRow("the usual list") << QByteArray("gzip, deflate, br") << true;
        // Coding names match regardless of case, and any weight above zero still counts as
        // accepted.
        QTest::newRow("upper case with a weight") << QByteArray("GZIP;q=0.5") << true;
        QTest::newRow("any coding") << QByteArray("*") << true;
        QTest::newRow("refused by weight 0") << QByteArray("gzip;q=0") << false;
        // A weight written as 0.000 is still zero, and whitespace before q is allowed.
        QTest::newRow("refused by weight 0.000") << QByteArray("deflate, gzip; q=0.000") << false;
        // Refusing * overrides the acceptance the wildcard would give, and br alone does not bring
        // gzip.
        QTest::newRow("any coding but refused") << QByteArray("br, *;q=0") << false;
        QTest::newRow("other codings only") << QByteArray("deflate, identity") << false;
        QTest::newRow("absent") << QByteArray() << false;
        // A weight that cannot be read counts as a refusal, not as acceptance.
        QTest::newRow("unreadable weight") << QByteArray("gzip;q=abc") << false;
    }
    void acceptedCodings() {
        QFETCH(QByteArray, header);
        QFETCH(bool, gzip);
        QCOMPARE(server::acceptsGzip(header), gzip);
    }

    // Built once for the whole class rather than per test, since every test only reads the same
    // seeded rows.
    void initTestCase() {
        m_server = std::make_unique<TestServer>();
        m_server->createSchool(u"Scuola Zip"_s, kZipSchool);
        const auto admin = m_server->createUser(kZipSchool, u"ADMIN"_s, u"admin@zip.it"_s);
        m_token = m_server->signIn(admin);
        QJsonArray rows;
        // Ids are padded to three digits, as in event-007, so order=id returns them in insertion
        // order.
        for (int i = 0; i < 400; ++i)
            rows.append(
                QJsonObject{{u"id"_s, u"event-%1"_s.arg(i, 3, 10, QChar(u'0'))},
                            {u"school_id"_s, kZipSchool},
                            {u"title"_s, u"Diario"_s},
                            {u"description"_s, u"Una giornata serena al nido, con il pranzo finito"_s},
                            {u"author_id"_s, admin.id},
                            {u"type"_s, u"activity"_s},
                            {u"date"_s, u"2024-01-01T08:00:00"_s}});
        m_server->seed(u"daily_events"_s, rows);
    }
    void cleanupTestCase() { m_server.reset(); }

    void largeAnswerIsCompressedForAClientThatAcceptsIt() {
        // identity asks for the plain form, the baseline the compressed answers are compared
        // against.
        const auto plain = read(u"order=id"_s, "identity");
        QCOMPARE(plain.status, 200);
        QVERIFY(plain.header("content-encoding").isEmpty());
        QCOMPARE(plain.array().size(), 400);
        QVERIFY(plain.body.size() >= server::kCompressFromBytes);

        // Asked by hand, the gzip stream itself arrives, far smaller than the plain answer.
        const auto packed = read(u"order=id"_s, "gzip");
        QCOMPARE(packed.status, 200);
        QCOMPARE(packed.header("content-encoding"), QByteArray("gzip"));
        QCOMPARE(packed.header("vary"), QByteArray("accept-encoding"));
        // Byte equality with server::gzip of the plain body requires the compression to give the
        // same bytes for the same input.
        QCOMPARE(packed.body, server::gzip(plain.body));
        // The repeated row content must shrink at least fivefold.
        QVERIFY(packed.body.size() * 5 < plain.body.size());

        // The network stack the application uses asks for gzip by itself and unpacks the answer.
        const auto unpacked = read(u"order=id"_s);
        QCOMPARE(unpacked.status, 200);
        // Equal to the plain body only if the client itself decoded the gzip stream it asked for.
        QCOMPARE(unpacked.body, plain.body);
    }

    void smallAnswersAndErrorsGoAsTheyAre_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        // Three rows stay under the compression threshold and an ordering on an unknown column
        // fails with 400; neither answer is compressed, even though gzip is accepted.
        QTest::newRow("a few rows") << u"order=id&limit=3"_s << 200;
        QTest::newRow("an error") << u"order=nonexistent"_s << 400;
    }
    void smallAnswersAndErrorsGoAsTheyAre() {
        QFETCH(QString, query);
        QFETCH(int, status);
        const auto reply = read(query, "gzip");
        QCOMPARE(reply.status, status);
        QVERIFY(reply.header("content-encoding").isEmpty());
    }
};

PIMBROOK_TEST_CLASS(AnswerCompressionTest)
#include "test_answer_compression.moc"
