// Measures how long a small request waits while the server produces large answers: a real
// server process on a fresh data folder with one school (500 children, a diary of
// --events rows), its administrator signed in. --large threads ask for the school's whole
// diary again and again, each on its own connection; meanwhile the main thread sends 20-row
// requests one after the other and records their times, apart for when one large answer is
// in flight and when all of them are. It reports the server's peak memory, and the fixed cost
// of a request: a one-row read against the round trip of a trivial loopback server that
// answers every request at once, measured alternately in the same run. Give --server an
// older build to compare.
//
// Usage: concurrency_bench [--server PATH] [--events 200000] [--large 8] [--rounds 3]
// BENCH_SERVER_LOG=FILE keeps the server's request log (one line per request, with its time).

#include "bench_reply.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCommandTimeoutMs = 1'800'000;

QTextStream out(stdout);
constexpr int kChildren = 500;

// One keep-alive connection's worth of requests, each waited for in a local event loop.
struct Client {
    QNetworkAccessManager manager;
    QString baseUrl;
    QByteArray apiKey;
    QByteArray token;

    Reply send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {}) {
        QNetworkRequest request(QUrl(baseUrl + pathAndQuery));
        request.setRawHeader("apikey", apiKey);
        request.setRawHeader("authorization", "Bearer " + (token.isEmpty() ? apiKey : token));
        request.setRawHeader("content-type", "application/json");
        std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    }
};

QByteArray seedFile(const QString& schoolId, int events) {
    static const char* types[] = {"presence", "meal", "sleep", "activity", "bathroom"};
    QJsonArray children;
    for (int i = 0; i < kChildren; ++i)
        children.append(QJsonObject{{u"id"_s, u"child-%1"_s.arg(i)},
                                    {u"school_id"_s, schoolId},
                                    {u"first_name"_s, u"Bimbo %1"_s.arg(i)},
                                    {u"last_name"_s, u"Rossi"_s},
                                    {u"date_of_birth"_s, u"2021-05-01"_s}});
    QJsonArray diary;
    for (int i = 0; i < events; ++i) {
        const int day = i / kChildren;
        diary.append(QJsonObject{
            {u"id"_s, u"event-%1"_s.arg(i)},
            {u"school_id"_s, schoolId},
            {u"child_id"_s, u"child-%1"_s.arg(i % kChildren)},
            {u"title"_s, u"Diario"_s},
            {u"description"_s, u"Nota del giorno %1"_s.arg(day)},
            {u"author_id"_s, u"bench-author"_s},
            {u"type"_s, QString::fromLatin1(types[i % 5])},
            {u"date"_s, QDateTime(QDate(2024, 1, 1).addDays(day), QTime(8 + i % 9, 0)).toString(Qt::ISODate)},
        });
    }
    return QJsonDocument(QJsonObject{{u"children"_s, children}, {u"daily_events"_s, diary}})
        .toJson(QJsonDocument::Compact);
}

double at(std::vector<double> samples, double q) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    return samples.at(static_cast<size_t>(q * static_cast<double>(samples.size() - 1) + 0.5));
}

void line(const QString& name, const std::vector<double>& samples) {
    out << name.leftJustified(44)
        << u"p50 %1 ms   p99 %2 ms   max %3 ms   (n=%4)"_s.arg(at(samples, 0.5), 0, 'f', 2)
               .arg(at(samples, 0.99), 0, 'f', 2)
               .arg(at(samples, 1.0), 0, 'f', 2)
               .arg(samples.size())
        << "\n"
        << Qt::flush;
}

// Asks for the whole diary `rounds` times on its own connection and event loop, telling
// which phase its request is in: built by the server (nothing received yet) or being sent.
class LargeReader : public QThread {
public:
    enum Phase { Idle, Built, Sent };

    LargeReader(QString url, QByteArray apiKey, QByteArray token, int rounds)
        : m_url(std::move(url))
        , m_apiKey(std::move(apiKey))
        , m_token(std::move(token))
        , m_rounds(rounds) {}

    std::atomic<int> phase{Idle};
    std::atomic<bool> done{false};
    std::vector<double> millis;
    qint64 bytes = 0;
    int failures = 0;

protected:
    void run() override {
        QNetworkAccessManager manager;
        for (int i = 0; i < m_rounds; ++i) {
            QNetworkRequest request{QUrl(m_url)};
            request.setRawHeader("apikey", m_apiKey);
            request.setRawHeader("authorization", "Bearer " + m_token);
            QElapsedTimer clock;
            clock.start();
            phase = Built;
            std::unique_ptr<QNetworkReply> reply(manager.get(request));
            QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [this] { phase = Sent; });
            QEventLoop loop;
            QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            phase = Idle;
            millis.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            bytes = reply->readAll().size();
            failures += reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200;
            msleep(50); // a gap, so that each round starts from a quiet server
        }
        done = true;
    }

private:
    QString m_url;
    QByteArray m_apiKey;
    QByteArray m_token;
    int m_rounds;
};

// A loopback server that answers every request with the same tiny JSON array as soon as its
// head is in: the floor a real server's round trip is measured against.
class TrivialServer : public QThread {
public:
    quint16 startAndWait() {
        start();
        while (m_port == 0)
            QThread::msleep(1);
        return m_port;
    }
    ~TrivialServer() override {
        quit();
        wait();
    }

protected:
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [&server] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                auto* buffer = new QByteArray;
                QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, [socket, buffer] {
                    buffer->append(socket->readAll());
                    qsizetype end;
                    while ((end = buffer->indexOf("\r\n\r\n")) >= 0) {
                        buffer->remove(0, end + 4);
                        socket->write("HTTP/1.1 200 OK\r\ncontent-type: application/json; charset=utf-8\r\n"
                                      "content-length: 2\r\n\r\n[]");
                    }
                });
            }
        });
        m_port = server.serverPort();
        exec();
    }

private:
    std::atomic<quint16> m_port{0};
};

// A figure of the process's memory from /proc (kB): "VmHWM" is the peak resident size.
qint64 memoryKb(qint64 pid, const char* field) {
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& row : status.readAll().split('\n'))
        if (row.startsWith(field))
            return row.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

void benchmark(const QString& exe, int events, int largeCount, int rounds) {
    QTemporaryDir dir;
    const QString data = dir.filePath(u"data"_s);
    QElapsedTimer clock;
    clock.start();
    const QString schoolId = createdSchoolId(
        runCommand(exe,
                   {u"create-school"_s, u"--data"_s, data, u"--name"_s, u"Scuola Bench"_s, u"--admin-email"_s,
                    u"admin@bench.it"_s, u"--admin-password"_s, u"bench-password"_s},
                   kCommandTimeoutMs));
    QFile seed(dir.filePath(u"seed.json"_s));
    if (!seed.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the seed file");
    seed.write(seedFile(schoolId, events));
    seed.close();
    runCommand(exe, {u"seed"_s, u"--data"_s, data, seed.fileName()}, kCommandTimeoutMs);
    out << "seeded " << kChildren << " children and " << events << " diary rows in "
        << clock.elapsed() / 1000.0 << " s\n"
        << Qt::flush;

    QProcess server;
    server.setStandardErrorFile(qEnvironmentVariable("BENCH_SERVER_LOG", QProcess::nullDevice()));
    server.start(exe, {u"serve"_s, u"--data"_s, data, u"--host"_s, u"127.0.0.1"_s, u"--port"_s, u"0"_s});
    if (!server.waitForReadyRead(30'000)) throw std::runtime_error("the server did not start");
    const auto match =
        QRegularExpression(u"http://127\\.0\\.0\\.1:(\\d+)"_s).match(QString::fromUtf8(server.readAll()));
    if (!match.hasMatch()) throw std::runtime_error("the server did not print its address");

    Client small;
    small.baseUrl = u"http://127.0.0.1:"_s + match.captured(1);
    small.apiKey = runCommand(exe, {u"keys"_s, u"--data"_s, data}, kCommandTimeoutMs)
                       .section(u"SUPABASE_ANON_KEY="_s, 1)
                       .section(u'\n', 0, 0)
                       .toLatin1();
    const Reply session = small.send("POST", u"/auth/v1/token?grant_type=password"_s,
                                     R"({"email":"admin@bench.it","password":"bench-password"})");
    expect(session, 200, "sign-in");
    small.token =
        QJsonDocument::fromJson(session.body).object().value(u"access_token"_s).toString().toLatin1();

    const QString smallPath =
        u"/rest/v1/children?select=*&school_id=eq.%1&order=id.asc&limit=20"_s.arg(schoolId);
    std::vector<double> alone;
    for (int i = 0; i < 300; ++i) {
        clock.restart();
        const Reply reply = small.send("GET", smallPath);
        alone.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        expect(reply, 200, "20-row request");
    }

    // The fixed cost of a request: a one-row read against a trivial server, alternately.
    TrivialServer trivial;
    Client floor;
    floor.baseUrl = u"http://127.0.0.1:%1"_s.arg(trivial.startAndWait());
    floor.apiKey = small.apiKey;
    floor.token = small.token;
    const QString onePath = u"/rest/v1/children?select=*&id=eq.child-7"_s;
    std::vector<double> oneRow, trivialTrip;
    for (int i = 0; i < 50; ++i) { // warm both connections
        small.send("GET", onePath);
        floor.send("GET", u"/"_s);
    }
    for (int i = 0; i < 1000; ++i) {
        clock.restart();
        expect(small.send("GET", onePath), 200, "one-row read");
        oneRow.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        expect(floor.send("GET", u"/"_s), 200, "trivial round trip");
        trivialTrip.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }

    const qint64 serverPid = server.processId();
    const qint64 rssBefore = memoryKb(serverPid, "VmRSS:");
    std::vector<std::unique_ptr<LargeReader>> large;
    for (int i = 0; i < largeCount; ++i)
        large.push_back(std::make_unique<LargeReader>(
            small.baseUrl + u"/rest/v1/daily_events?select=*&school_id=eq."_s + schoolId, small.apiKey,
            small.token, rounds));
    std::vector<double> whileSome, whileAll;
    qint64 heapPeak = 0;
    for (auto& reader : large)
        reader->start();
    for (;;) {
        int inFlight = 0, finished = 0;
        for (const auto& reader : large) {
            inFlight += reader->phase != LargeReader::Idle;
            finished += reader->done;
        }
        if (finished == largeCount) break;
        if (inFlight == 0) {
            QThread::usleep(200);
            continue;
        }
        // The heap's figure apart: the database file's mapped pages count once per reading connection.
        heapPeak = qMax(heapPeak, memoryKb(serverPid, "RssAnon:"));
        clock.restart();
        const Reply reply = small.send("GET", smallPath);
        expect(reply, 200, "20-row request");
        (inFlight == largeCount ? whileAll : whileSome)
            .push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::vector<double> largeMillis;
    int failures = 0;
    qint64 bytes = 0;
    for (auto& reader : large) {
        reader->wait();
        largeMillis.insert(largeMillis.end(), reader->millis.begin(), reader->millis.end());
        failures += reader->failures;
        bytes = reader->bytes;
    }
    const qint64 peak = memoryKb(serverPid, "VmHWM:");

    server.terminate();
    server.waitForFinished(10'000);

    line(u"whole diary (%1 rows, %2 MB), %3 at once"_s.arg(events)
             .arg(double(bytes) / 1e6, 0, 'f', 1)
             .arg(largeCount),
         largeMillis);
    line(u"20-row request, nothing else running"_s, alone);
    line(u"20-row request, some diaries in flight"_s, whileSome);
    line(u"20-row request, all %1 diaries in flight"_s.arg(largeCount), whileAll);
    out << "server memory: " << rssBefore / 1024 << " MB before the diaries, peak resident " << peak / 1024
        << " MB, peak heap (sampled) " << heapPeak / 1024 << " MB\n";
    line(u"one-row read"_s, oneRow);
    line(u"trivial loopback server round trip"_s, trivialTrip);
    out << "one-row read / trivial round trip (p50): "
        << QString::number(at(oneRow, 0.5) / at(trivialTrip, 0.5), 'f', 2) << "x\n";
    if (failures > 0) out << failures << " large requests failed\n";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {u"server"_s, u"pimbrook-server executable"_s, u"path"_s, QString::fromUtf8(PIMBROOK_SERVER_EXE)});
    parser.addOption({u"events"_s, u"diary rows"_s, u"n"_s, u"200000"_s});
    parser.addOption({u"large"_s, u"large answers in flight at once"_s, u"n"_s, u"8"_s});
    parser.addOption({u"rounds"_s, u"large answers each of them asks for"_s, u"n"_s, u"3"_s});
    parser.process(app);
    try {
        benchmark(parser.value(u"server"_s), parser.value(u"events"_s).toInt(),
                  parser.value(u"large"_s).toInt(), parser.value(u"rounds"_s).toInt());
    } catch (const std::exception& error) {
        QTextStream(stderr) << "benchmark failed: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
