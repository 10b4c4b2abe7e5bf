/*
 * Starts a fresh server for each test, with body and object limits of 4096 bytes and an echo
 * function, then sends hand-framed bytes over raw connections. Oversized or keyless requests must
 * be answered from the headers alone, with a JSON error and a closed connection. Ambiguous framing
 * must draw an error and leave a second request in the same write unanswered. Admitted bodies must
 * come back byte for byte, twice over one connection. 100-continue must be sent before an admitted
 * body.
 */
#include "raw_http.h"
#include "test_registry.h"
#include "test_server.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using testsupport::TestServer;

namespace {

// Used for both maxBodyBytes and maxObjectBytes: 4096 bytes pass and 4097 draw 413.
constexpr qint64 kBodyLimit = 4096;

server::ServerSettings smallBodies() {
    server::ServerSettings settings;
    settings.logRequests = false;
    settings.maxBodyBytes = kBodyLimit;
    settings.maxObjectBytes = kBodyLimit;
    return settings;
}

// Frames data as one chunk: the size in hex, CRLF, the data, CRLF. For example, 1500 bytes give
// 5dc. No final zero chunk is added here.
QByteArray chunk(const QByteArray& data) {
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

} // namespace

// How the listener reads requests off the socket: bodies bounded before they are held, keys
// checked before bodies are read, and framing a proxy could read differently refused.
class HttpFramingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    // This server's anon key, put into rows that carry the $KEY placeholder.
    QByteArray m_key;

private Q_SLOTS:
    // A fresh server for each test, so a connection closed by one row does not affect the next.
    void init() {
        m_server = std::make_unique<TestServer>(smallBodies());
        m_key = m_server->anonKey().toLatin1();
        // Echoes the body it was given, so that what arrived is checked byte for byte.
        m_server->backend().registerFunction(u"echo"_s, [](const server::ApiRequest& request) {
            // Copies the request body unchanged into a 200 answer.
            server::ApiResponse response = server::ApiResponse::empty(200);
            response.body = request.body;
            return response;
        });
    }
    void cleanup() { m_server.reset(); }

    // Each request stops before its (whole) body: the answer may come only from the headers.
    void refusedBeforeTheBody_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");

        const QByteArray line = "POST /functions/v1/echo HTTP/1.1";
        const QByteArray key = "apikey: $KEY"; // the server is made after the rows
        // The declared length alone is far past the limit.
        QTest::newRow("declared length over the limit")
            << rawRequest(line, {key, "Content-Length: 268435456"}) << 413;
        // 4097 is one byte over. The size check answers 413 even without a key, while the keyless
        // 1000-byte row below gets 401.
        QTest::newRow("over the limit without a key") << rawRequest(line, {"Content-Length: 4097"}) << 413;
        // Storage uploads are held to the same 4096 bytes through maxObjectBytes.
        QTest::newRow("upload over the limit")
            << rawRequest("POST /storage/v1/object/school_logos/a.png HTTP/1.1",
                          {key, "Content-Length: 104857600"})
            << 413;
        QTest::newRow("no key") << rawRequest(line, {"Content-Length: 1000"}) << 401;
        QTest::newRow("a key of another server")
            << rawRequest(line, {"apikey: eyWuuKaoJkTMEjF1JxO8.e30.c2lnbmF0dXJl", "Content-Length: 1000"})
            << 401;
        // The server must answer 401 instead of 100 Continue, so the client never sends the body.
        QTest::newRow("no key, waiting to continue")
            << rawRequest(line, {"Content-Length: 1000", "Expect: 100-continue"}) << 401;
        // Chunk size 1001 in hex is 4097 bytes, while only 100 bytes follow, so the size line
        // alone decides.
        QTest::newRow("one chunk over the limit")
            << rawRequest(line, {key, "Transfer-Encoding: chunked"}, "1001\r\n" + QByteArray(100, 'x'))
            << 413;
        // Each 1500-byte chunk passes alone, but together they reach 4500. No final chunk is sent,
        // so the refusal must come while the body is being read.
        QTest::newRow("chunks adding up over the limit")
            << rawRequest(line, {key, "Transfer-Encoding: chunked"},
                          chunk(QByteArray(1500, 'a')) + chunk(QByteArray(1500, 'b')) +
                              chunk(QByteArray(1500, 'c')))
            << 413;
    }
    void refusedBeforeTheBody() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        // Rows without the placeholder are left unchanged.
        request.replace("$KEY", m_key);

        RawHttp client(m_server->url());
        QVERIFY(client.isConnected());
        client.send(request);
        const auto answer = client.answer();
        QVERIFY2(answer, "no answer while the body is still due");
        QCOMPARE(answer->status, status);
        // The error body must be a non-empty JSON object.
        QVERIFY(!QJsonDocument::fromJson(answer->body).object().isEmpty());
        // The rest of the body may still arrive, so the connection is not reused.
        QCOMPARE(answer->header("connection"), QByteArrayLiteral("close"));
        QVERIFY(client.closedByServer());
    }

    // Framing two parsers could read differently is refused, and the connection closed.
    void ambiguousFramingRefused_data() {
        QTest::addColumn<QList<QByteArray>>("headers");
        QTest::addColumn<int>("status");

        // Two equal lengths are accepted in bodiesWithinTheLimitArrive. Only lengths that differ
        // are refused.
        QTest::newRow("two different lengths")
            << QList<QByteArray>{"Content-Length: 5", "Content-Length: 6"} << 400;
        QTest::newRow("a list of different lengths") << QList<QByteArray>{"Content-Length: 5, 6"} << 400;
        QTest::newRow("length beside chunked")
            << QList<QByteArray>{"Content-Length: 5", "Transfer-Encoding: chunked"} << 400;
        QTest::newRow("length not a number") << QList<QByteArray>{"Content-Length: +5"} << 400;
        QTest::newRow("space before the colon") << QList<QByteArray>{"Content-Length : 5"} << 400;
        // The second header line starts with a space, which continues the line above it.
        QTest::newRow("folded header line") << QList<QByteArray>{"Content-Length: 5", " 6"} << 400;
        // An unknown coding draws 501, not 400.
        QTest::newRow("unknown transfer coding") << QList<QByteArray>{"Transfer-Encoding: gzip"} << 501;
    }
    void ambiguousFramingRefused() {
        QFETCH(QList<QByteArray>, headers);
        QFETCH(int, status);

        RawHttp client(m_server->url());
        headers.prepend("apikey: " + m_key);
        // A valid health request follows in the same write. The close must come before any answer
        // to it.
        client.send(rawRequest("POST /functions/v1/echo HTTP/1.1", headers, "hello") +
                    rawRequest("GET /health HTTP/1.1", {}));
        const auto answer = client.answer();
        QVERIFY(answer);
        QCOMPARE(answer->status, status);
        // Nothing after it is read as a request of its own.
        QVERIFY(client.closedByServer());
    }

    // What ordinary clients send still arrives whole, request after request on one connection.
    void bodiesWithinTheLimitArrive_data() {
        QTest::addColumn<QList<QByteArray>>("headers");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray full(kBodyLimit, 'z');
        QTest::newRow("length at the limit") << QList<QByteArray>{"Content-Length: 4096"} << full << full;
        // Equal repeated lengths are accepted.
        QTest::newRow("same length twice") << QList<QByteArray>{"Content-Length: 5", "Content-Length: 5"}
                                           << QByteArray("hello") << QByteArray("hello");
        // The chunk extension after ';' and the trailer field must be dropped, leaving hello!.
        QTest::newRow("chunks with an extension and a trailer")
            << QList<QByteArray>{"Transfer-Encoding: chunked"}
            << QByteArray("5;name=x\r\nhello\r\n1\r\n!\r\n0\r\nX-Trailer: 1\r\n\r\n") << QByteArray("hello!");
        // 4000 + 96 = 4096 bytes, exactly the limit.
        QTest::newRow("chunks up to the limit") << QList<QByteArray>{"Transfer-Encoding: chunked"}
                                                << chunk(full.left(4000)) + chunk(full.left(96)) + "0\r\n\r\n"
                                                << full;
    }
    void bodiesWithinTheLimitArrive() {
        QFETCH(QList<QByteArray>, headers);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);

        RawHttp client(m_server->url());
        headers.prepend("apikey: " + m_key);
        // Sent back to back: the second request waits for the first answer, then comes in turn.
        client.send(rawRequest("POST /functions/v1/echo HTTP/1.1", headers, body) +
                    rawRequest("POST /functions/v1/echo HTTP/1.1", headers, body));
        // Both requests must echo the full body.
        for (int i = 0; i < 2; ++i) {
            const auto answer = client.answer();
            QVERIFY(answer);
            QCOMPARE(answer->status, 200);
            QCOMPARE(answer->body, expected);
        }
        // The connection must stay open after both answers.
        QVERIFY(client.isConnected());
    }

    // The admitted request first gets an interim 100 with no body sent. Only then is hello sent,
    // and the final 200 must echo it.
    void continueIsSentOnlyToAdmittedBodies() {
        RawHttp client(m_server->url());
        client.send(rawRequest("POST /functions/v1/echo HTTP/1.1",
                               {"apikey: " + m_key, "Content-Length: 5", "Expect: 100-continue"}));
        const auto interim = client.answer();
        QVERIFY(interim);
        QCOMPARE(interim->status, 100);
        client.send("hello");
        const auto answer = client.answer();
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QCOMPARE(answer->body, QByteArrayLiteral("hello"));
    }
};

PIMBROOK_TEST_CLASS(HttpFramingTest)
#include "test_http_framing.moc"
