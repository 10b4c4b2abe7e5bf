// How long a call waits for a server that says nothing: a server that takes the request and never
// answers, or stops halfway through its answer, is given up after the silence limit; an answer (or an
// upload) that keeps flowing for longer than the limit arrives whole.

#include "await_task.h"
#include "supabase/http_transport.h"
#include "supabase/supabase_error.h"
#include "test_registry.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A loopback HTTP server with one way of answering every request: not at all, a body dripped a few bytes
// at a time, or the first half of a body and then silence. It reads the request whole (headers and the
// body its length names) a slice every 10 ms, so that a large upload takes its time.
class ScriptedServer : public QObject {
public:
    enum class Answer { never, drip, half };
    static constexpr qint64 readSlice = 64 * 1024;

    ScriptedServer(Answer answer, QByteArray body, std::chrono::milliseconds pace)
        : m_answer(answer)
        , m_body(std::move(body))
        , m_pace(pace) {
        if (!m_listener.listen(QHostAddress::LocalHost)) qFatal("cannot listen");
        connect(&m_listener, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_listener.nextPendingConnection())
                serve(socket);
        });
    }
    QUrl url() const { return QUrl(u"http://127.0.0.1:%1"_s.arg(m_listener.serverPort())); }
    qint64 received() const { return m_received; }

private:
    void serve(QTcpSocket* socket) {
        socket->setParent(this);
        // Read a slice at a time, the request's upload flows for a while at the caller's end.
        socket->setReadBufferSize(readSlice);
        auto* reading = new QTimer(socket);
        auto request = std::make_shared<QByteArray>();
        connect(reading, &QTimer::timeout, socket, [this, socket, request] {
            const QByteArray chunk = socket->read(readSlice);
            if (chunk.isEmpty()) return;
            m_received += chunk.size();
            request->append(chunk);
            const qsizetype end = request->indexOf("\r\n\r\n");
            if (end < 0) return;
            const QByteArray head = request->left(end).toLower();
            const qsizetype at = head.indexOf("content-length:");
            const qsizetype length =
                at < 0 ? 0 : head.mid(at + 15).split('\r').first().trimmed().toLongLong();
            if (request->size() < end + 4 + length) return;
            request->clear();
            answer(socket);
        });
        reading->start(10ms);
    }

    void answer(QTcpSocket* socket) {
        if (m_answer == Answer::never) return;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(m_body.size()) + "\r\n\r\n");
        const qsizetype stop = m_answer == Answer::half ? m_body.size() / 2 : m_body.size();
        auto* drip = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(drip, &QTimer::timeout, socket, [this, socket, drip, sent, stop] {
            const qsizetype piece = std::min<qsizetype>(8, stop - *sent);
            socket->write(m_body.mid(*sent, piece));
            *sent += piece;
            if (*sent >= stop) drip->stop();
        });
        drip->start(m_pace);
    }

    Answer m_answer;
    QByteArray m_body;
    std::chrono::milliseconds m_pace;
    QTcpServer m_listener;
    qint64 m_received = 0;
};

// A JSON array of `count` short texts.
QByteArray arrayBody(int count) {
    QByteArray body = "[";
    for (int i = 0; i < count; ++i)
        body += (i ? ",\"" : "\"") + QByteArray::number(i) + "\"";
    return body + "]";
}

} // namespace

class HttpSilenceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultLimitIsTenSeconds() {
        const supabase::HttpTransport transport(QUrl(u"http://127.0.0.1:1"_s), u"key"_s);
        QCOMPARE(transport.timeout(), 10000ms);
    }

    // The answer drips for about a second; an upload is read at about 6 MB/s, so that 24 MB flow for
    // longer than their limit (the system takes a few MB at once, then gives room back in large steps:
    // a limit shorter than those steps would cut a flowing upload on loopback, never on a school's network).
    void silenceEndsTheCallFlowDoesNot_data() {
        QTest::addColumn<ScriptedServer::Answer>("answer");
        QTest::addColumn<QByteArray>("upload");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<bool>("arrives");
        const QByteArray large(24 << 20, 'x');
        QTest::newRow("taken, never answered")
            << ScriptedServer::Answer::never << QByteArray() << 300 << false;
        QTest::newRow("answer stops halfway") << ScriptedServer::Answer::half << QByteArray() << 300 << false;
        QTest::newRow("answer dripping for longer than the limit")
            << ScriptedServer::Answer::drip << QByteArray() << 300 << true;
        QTest::newRow("a slow upload, then silence")
            << ScriptedServer::Answer::never << large << 1500 << false;
        QTest::newRow("a slow upload, then a dripping answer")
            << ScriptedServer::Answer::drip << large << 1500 << true;
    }
    void silenceEndsTheCallFlowDoesNot() {
        QFETCH(ScriptedServer::Answer, answer);
        QFETCH(QByteArray, upload);
        QFETCH(int, limitMs);
        QFETCH(bool, arrives);
        const QByteArray body = arrayBody(40); // about 200 bytes, 8 every 40 ms
        ScriptedServer server(answer, body, 40ms);
        supabase::HttpTransport transport(server.url(), u"key"_s);
        transport.setTimeout(std::chrono::milliseconds(limitMs));

        supabase::PreparedRequest request;
        request.method = upload.isEmpty() ? "GET" : "POST";
        request.url = transport.endpoint(u"/rest/v1/t"_s);
        request.body = upload;
        QElapsedTimer clock;
        clock.start();
        std::optional<supabase::HttpResponse> response;
        QString code;
        try {
            response = testsupport::awaitTask(transport.send(request, u"key"_s));
        } catch (const supabase::NetworkError& error) {
            code = error.code();
        }
        QCOMPARE(response.has_value(), arrives);
        QVERIFY2(upload.isEmpty() || clock.elapsed() > limitMs,
                 "the upload flowed for longer than the limit");
        if (arrives) {
            QCOMPARE(response->status, 200);
            QCOMPARE(response->body, body);
            QVERIFY2(clock.elapsed() > 2 * limitMs, "the answer dripped for longer than the limit");
        } else {
            QCOMPARE(code, u"timeout"_s);
            // Given up once nothing moved for the limit: soon after the request, or after the upload.
            QVERIFY2(clock.elapsed() < (upload.isEmpty() ? 5 * limitMs : 20000),
                     qPrintable(u"gave up after %1 ms"_s.arg(clock.elapsed())));
        }
        QVERIFY(server.received() > upload.size());
    }
};

PIMBROOK_TEST_CLASS(HttpSilenceTest)
#include "test_http_silence.moc"
