// Realtime delivery figures on loopback: an in-process pimbrook-server on its own thread,
// one school with 50 approved members each subscribed over a real websocket to the
// school's chat_messages, and an administrator inserting messages through the data API.
//
// Reports the time from sending an insert to its delivery at each subscriber (p50, p95,
// max), once with one insert at a time and once under a sustained stream of inserts,
// and the inserts per second whose delivery reached every subscriber.
//
// When PostgreSQL is installed, the same one-at-a-time run goes to its LISTEN/NOTIFY (notify_anchor.h)
// in the same process, by turns with the server's in `--rounds` rounds, and the two medians are compared.
//
// Usage: realtime_bench [--subscribers 50] [--sequential 300] [--seconds 5] [--in-flight 8] [--rounds 10]
//                       [--no-postgres]

#include "app/backend_server.h"
#include "app/provisioning.h"
#include "bench_server.h"
#include "cli/cli.h"
#include "realtime_message.h"
#ifdef PIMBROOK_WITH_POSTGRES
#include "notify_anchor.h"
#endif

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QTextStream out(stdout);
const QString kSchool = u"bench_school"_s;

struct ServerInfo {
    quint16 port = 0;
    QString anonKey;
    QString adminToken;
    QStringList memberTokens; // one per subscriber
};

// One administrator, a tenth educators with a class each, the rest parents with a child
// in one of those classes: every access rule path of a chat message runs.
void seedSchool(server::BackendServer& backend, int members, ServerInfo& info) {
    server::Provisioning provisioning(backend);
    provisioning.createSchool(u"Scuola Benchmark"_s, kSchool);
    QJsonArray profiles, classes, links, children;
    const int educators = std::max(1, members / 10);
    for (int i = 0; i < members; ++i) {
        const QString id = u"member-%1"_s.arg(i);
        const QString role = i == 0 ? u"ADMIN"_s : (i <= educators ? u"EDUCATOR"_s : u"PARENT"_s);
        profiles.append(QJsonObject{{u"id"_s, id},
                                    {u"school_id"_s, kSchool},
                                    {u"first_name"_s, u"Nome"_s},
                                    {u"last_name"_s, u"Cognome"_s},
                                    {u"email"_s, u"member%1@bench.it"_s.arg(i)},
                                    {u"role"_s, role},
                                    {u"is_approved"_s, true}});
        const QString classId = u"class-%1"_s.arg(role == u"EDUCATOR"_s ? i : 1 + i % educators);
        if (role == u"EDUCATOR"_s) {
            classes.append(QJsonObject{{u"id"_s, classId},
                                       {u"school_id"_s, kSchool},
                                       {u"name"_s, u"Classe %1"_s.arg(i)},
                                       {u"color"_s, 1}});
            links.append(QJsonObject{{u"educator_id"_s, id}, {u"class_id"_s, classId}});
        } else if (role == u"PARENT"_s) {
            children.append(QJsonObject{{u"id"_s, u"child-%1"_s.arg(i)},
                                        {u"school_id"_s, kSchool},
                                        {u"parent_id"_s, id},
                                        {u"assigned_class_id"_s, classId}});
        }
        info.memberTokens.append(BenchServer::tokenFor(backend, id));
    }
    provisioning.upsertRows(u"profiles"_s, profiles);
    provisioning.upsertRows(u"school_classes"_s, classes);
    provisioning.upsertRows(u"educator_classes"_s, links);
    provisioning.upsertRows(u"children"_s, children);
    info.adminToken = info.memberTokens.first();
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

struct Percentiles {
    double p50 = 0, p95 = 0, max = 0;
};

Percentiles percentiles(std::vector<qint64> nanos) {
    if (nanos.empty()) return {};
    std::sort(nanos.begin(), nanos.end());
    const auto at = [&](double q) {
        return double(nanos[std::min(nanos.size() - 1, size_t(q * double(nanos.size())))]) / 1e6;
    };
    return {at(0.50), at(0.95), double(nanos.back()) / 1e6};
}

// The one-at-a-time inserts, each written at once on one kept-alive connection from this thread, as the
// anchor's writer sends its own over the database's protocol: a client library's thread between the bench
// and the socket would be timed beside the server's work.
class InsertWriter : public QObject {
public:
    explicit InsertWriter(const ServerInfo& info)
        : m_head("POST /rest/v1/chat_messages HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " +
                 info.anonKey.toUtf8() + "\r\nAuthorization: Bearer " + info.adminToken.toUtf8() +
                 "\r\nContent-Type: application/json\r\nPrefer: return=minimal\r\nContent-Length: ") {
        connect(&m_socket, &QTcpSocket::readyRead, this, &InsertWriter::readAnswers);
        m_socket.connectToHost(QHostAddress::LocalHost, info.port);
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }

    void post(const QByteArray& body) {
        ++m_awaiting;
        m_socket.write(m_head + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        m_socket.flush();
    }
    bool idle() const { return m_awaiting == 0; }
    int failures() const { return m_failures; }

private:
    void readAnswers() {
        m_in += m_socket.readAll();
        for (;;) {
            const qsizetype end = m_in.indexOf("\r\n\r\n");
            if (end < 0) return;
            const QByteArray head = m_in.left(end).toLower();
            const qsizetype at = head.indexOf("content-length:");
            const qsizetype length =
                at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            if (m_in.size() < end + 4 + length) return;
            if (!head.startsWith("http/1.1 201")) ++m_failures;
            m_in.remove(0, end + 4 + length);
            --m_awaiting;
        }
    }

    QByteArray m_head;
    QTcpSocket m_socket;
    QByteArray m_in;
    int m_awaiting = 0;
    int m_failures = 0;
};

// The subscribers and the writers, all on the main thread.
class Bench : public QObject {
public:
    Bench(const ServerInfo& info, int subscribers)
        : m_info(info)
        , m_subscribers(subscribers)
        , m_writer(info) {
        m_clock.start();
    }

    bool connectAll() {
        QUrl url(u"ws://127.0.0.1:%1/realtime/v1/websocket"_s.arg(m_info.port));
        QUrlQuery query;
        query.addQueryItem(u"apikey"_s, m_info.anonKey);
        query.addQueryItem(u"vsn"_s, u"1.0.0"_s);
        url.setQuery(query);
        for (int i = 0; i < m_subscribers; ++i) {
            auto socket = std::make_unique<QWebSocket>();
            QWebSocket* raw = socket.get();
            const QString token = m_info.memberTokens.at(i);
            connect(raw, &QWebSocket::connected, this, [raw, token] {
                const QJsonObject binding{{u"event"_s, u"*"_s},
                                          {u"schema"_s, u"public"_s},
                                          {u"table"_s, u"chat_messages"_s},
                                          {u"filter"_s, u"school_id=eq.%1"_s.arg(kSchool)}};
                const QJsonObject join{
                    {u"topic"_s, u"realtime:public:chat_messages:0"_s},
                    {u"event"_s, u"phx_join"_s},
                    {u"ref"_s, u"1"_s},
                    {u"join_ref"_s, u"1"_s},
                    {u"payload"_s,
                     QJsonObject{{u"config"_s, QJsonObject{{u"postgres_changes"_s, QJsonArray{binding}}}},
                                 {u"access_token"_s, token}}}};
                raw->sendTextMessage(QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact)));
            });
            connect(raw, &QWebSocket::textMessageReceived, this,
                    [this](const QString& text) { onFrame(text); });
            raw->open(url);
            m_sockets.push_back(std::move(socket));
        }
        return waitUntil([this] { return m_subscribed == m_subscribers; }, 20000);
    }

    // One insert at a time, each waited for at every subscriber.
    bool runSequential(int count) {
        m_latencies.clear();
        for (int i = 0; i < count; ++i) {
            const QString id = nextId();
            m_writer.post(insertBody(id));
            if (!waitUntil([&] { return m_pending.value(id).received == m_subscribers; }, 10000))
                return false;
            // The insert's answer comes after its deliveries; the next one waits for it.
            if (!waitUntil([&] { return m_writer.idle(); }, 10000)) return false;
            m_pending.remove(id);
        }
        return failures() == 0;
    }

    // `inFlight` inserts kept going for `seconds`; returns inserts per second fully delivered.
    double runSustained(int seconds, int inFlight) {
        m_latencies.clear();
        m_completed = 0;
        const qint64 start = m_clock.nsecsElapsed();
        const qint64 stopPosting = start + qint64(seconds) * 1000000000LL;
        int posted = 0;
        std::function<void()> next = [&] {
            if (m_clock.nsecsElapsed() >= stopPosting) return;
            ++posted;
            postInsert(next);
        };
        for (int i = 0; i < inFlight; ++i)
            next();
        waitUntil([&] { return m_clock.nsecsElapsed() >= stopPosting; }, seconds * 1000 + 5000);
        waitUntil([&] { return m_completed == posted; }, 20000);
        const double elapsed = double(m_lastCompletion - start) / 1e9;
        return elapsed > 0 ? m_completed / elapsed : 0;
    }

    const std::vector<qint64>& latencies() const { return m_latencies; }
    int failures() const { return m_failures + m_writer.failures(); }

private:
    struct Pending {
        qint64 sentAt = 0;
        int received = 0;
    };

    // A new message's id, its sending time taken now.
    QString nextId() {
        const QString id = u"msg-%1"_s.arg(++m_sequence);
        m_pending.insert(id, Pending{m_clock.nsecsElapsed(), 0});
        return id;
    }

    static QByteArray insertBody(const QString& id) {
        const QJsonObject row{{u"id"_s, id},
                              {u"school_id"_s, kSchool},
                              {u"sender_id"_s, u"member-0"_s},
                              {u"content"_s, u"Domani la scuola apre alle 8:30."_s},
                              {u"scope"_s, u"GLOBAL"_s}};
        return QJsonDocument(row).toJson(QJsonDocument::Compact);
    }

    // Through the HTTP client, several at once.
    void postInsert(const std::function<void()>& onReply) {
        const QString id = nextId();
        QNetworkRequest request(QUrl(u"http://127.0.0.1:%1/rest/v1/chat_messages"_s.arg(m_info.port)));
        request.setRawHeader("apikey", m_info.anonKey.toUtf8());
        request.setRawHeader("Authorization", "Bearer " + m_info.adminToken.toUtf8());
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("Prefer", "return=minimal");
        QNetworkReply* reply = m_http.post(request, insertBody(id));
        connect(reply, &QNetworkReply::finished, this, [this, reply, onReply] {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 201) ++m_failures;
            reply->deleteLater();
            onReply();
        });
    }

    void onFrame(const QString& text) {
        const qint64 now = m_clock.nsecsElapsed();
        const RealtimeMessage message = readRealtimeMessage(text.toUtf8());
        if (message.event == u"system"_s) {
            if (message.status == u"ok"_s) ++m_subscribed;
            return;
        }
        if (message.event != u"postgres_changes"_s) return;
        const QString id = QString::fromUtf8(message.rowId);
        auto it = m_pending.find(id);
        if (it == m_pending.end()) return;
        m_latencies.push_back(now - it->sentAt);
        if (++it->received == m_subscribers) {
            ++m_completed;
            m_lastCompletion = now;
        }
    }

    const ServerInfo& m_info;
    int m_subscribers;
    QElapsedTimer m_clock;
    InsertWriter m_writer;
    QNetworkAccessManager m_http;
    std::vector<std::unique_ptr<QWebSocket>> m_sockets;
    QHash<QString, Pending> m_pending;
    std::vector<qint64> m_latencies;
    int m_subscribed = 0;
    int m_sequence = 0;
    int m_completed = 0;
    int m_failures = 0;
    qint64 m_lastCompletion = 0;
};

Percentiles report(const QString& title, const std::vector<qint64>& latencies) {
    const Percentiles p = percentiles(latencies);
    out << title << ": " << latencies.size() << " deliveries, p50 " << QString::number(p.p50, 'f', 2)
        << " ms, p95 " << QString::number(p.p95, 'f', 2) << " ms, max " << QString::number(p.max, 'f', 2)
        << " ms\n";
    out.flush();
    return p;
}

#ifdef PIMBROOK_WITH_POSTGRES
// PostgreSQL with its listeners, or nothing when it is not installed or does not start.
std::unique_ptr<NotifyAnchor> startedAnchor(int subscribers) {
    auto anchor = std::make_unique<NotifyAnchor>();
    if (!startAnchor(*anchor, out, subscribers)) return nullptr;
    return anchor;
}
#endif

// One insert at a time, `count` in all, to the server and to the anchor by turns in `rounds` rounds, so
// that a machine whose load changes during the run weighs on both alike; prints both and the ratio of
// their medians (the server's alone without PostgreSQL). False when a delivery did not arrive.
bool runSequentialBeside(Bench& bench, int subscribers, int count, int rounds, bool withAnchor) {
    std::vector<qint64> ours, theirs;
#ifdef PIMBROOK_WITH_POSTGRES
    std::unique_ptr<NotifyAnchor> anchor = withAnchor ? startedAnchor(subscribers) : nullptr;
#else
    Q_UNUSED(subscribers);
    if (withAnchor) out << "built without libpq: no anchor\n";
    const bool anchor = false;
#endif
    rounds = anchor ? std::max(1, rounds) : 1;
    for (int round = 0; round < rounds; ++round) {
        const int share = count / rounds + (round < count % rounds ? 1 : 0);
        if (!bench.runSequential(share)) {
            out << "a delivery did not arrive (failed inserts: " << bench.failures() << ")\n";
            return false;
        }
        ours.insert(ours.end(), bench.latencies().begin(), bench.latencies().end());
#ifdef PIMBROOK_WITH_POSTGRES
        if (!anchor) continue;
        if (!anchor->runSequential(share, waitUntil)) {
            out << "PostgreSQL anchor: a notification did not arrive\n";
            return false;
        }
        theirs.insert(theirs.end(), anchor->latencies().begin(), anchor->latencies().end());
#endif
    }
    const Percentiles mine = report(u"one insert at a time, insert sent -> delivered"_s, ours);
    if (theirs.empty()) return true;
    const Percentiles anchorFigures =
        report(u"PostgreSQL LISTEN/NOTIFY, one insert at a time, insert sent -> notified"_s, theirs);
    out << "p50 against the anchor (" << rounds
        << " rounds by turns): " << QString::number(mine.p50 / anchorFigures.p50, 'f', 2) << "x\n";
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // As the server's program does (its threads are started here).
    server::cli::useQtEventLoop();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption subscribersOption(u"subscribers"_s, u"Subscribers."_s, u"n"_s, u"50"_s);
    const QCommandLineOption sequentialOption(u"sequential"_s, u"Inserts one at a time."_s, u"n"_s, u"300"_s);
    const QCommandLineOption secondsOption(u"seconds"_s, u"Length of the sustained run."_s, u"s"_s, u"5"_s);
    const QCommandLineOption inFlightOption(u"in-flight"_s, u"Concurrent inserts."_s, u"n"_s, u"8"_s);
    const QCommandLineOption noPostgresOption(u"no-postgres"_s, u"Skip the PostgreSQL anchor."_s);
    const QCommandLineOption roundsOption(u"rounds"_s, u"Turns of the server and the anchor."_s, u"n"_s,
                                          u"10"_s);
    parser.addOptions(
        {subscribersOption, sequentialOption, secondsOption, inFlightOption, noPostgresOption, roundsOption});
    parser.process(app);
    const int subscribers = std::max(1, parser.value(subscribersOption).toInt());

    ServerInfo info;
    BenchServer backend([&](server::BackendServer& seeded) { seedSchool(seeded, subscribers, info); });
    if (!backend.startAndWait()) {
        out << "server failed: " << backend.error() << "\n";
        return 1;
    }
    info.port = backend.port();
    info.anonKey = backend.anonKey();

    int status = 0;
    {
        Bench bench(info, subscribers);
        out << "realtime_bench: " << subscribers << " subscribers on one school's chat_messages\n";
        out.flush();
        if (!bench.connectAll()) {
            out << "subscribers did not all join\n";
            status = 1;
        } else if (!runSequentialBeside(bench, subscribers, parser.value(sequentialOption).toInt(),
                                        parser.value(roundsOption).toInt(),
                                        !parser.isSet(noPostgresOption))) {
            status = 1;
        } else {
            out.flush();
            const double rate =
                bench.runSustained(parser.value(secondsOption).toInt(), parser.value(inFlightOption).toInt());
            report(u"sustained inserts, insert sent -> delivered"_s, bench.latencies());
            out << "sustained: " << QString::number(rate, 'f', 0) << " inserts/s delivered to all "
                << subscribers << " subscribers (failed inserts: " << bench.failures() << ")\n";
        }
    }
    return status;
}
