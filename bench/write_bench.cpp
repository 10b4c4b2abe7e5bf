// Write rate of the data API through loopback HTTP: a real server process on a fresh data
// folder with one school (500 children), its administrator signed in, inserting diary rows
// one request each (the application's way) from one writer and then from --writers writers
// at once, each on its own connection, the same number of rows each time. Give --server an
// older build to compare.
//
// When PostgreSQL is installed, the same runs go to an anchor backed by it (postgres_anchor.h),
// and the rates are compared.
//
// Usage: write_bench [--server PATH] [--rows 4000] [--writers 8] [--no-postgres]
// BENCH_SERVER_LOG=FILE keeps the server's request log.

#include "bench_reply.h"
#ifdef PIMBROOK_WITH_POSTGRES
#include "postgres_anchor.h"
#endif

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Time limit for each runCommand call (create-school, seed, keys): 600000 ms, which is ten
// minutes.
constexpr int kCommandTimeoutMs = 600'000;
// Number of seeded children. diaryRow picks child_id as i % kChildren, so every inserted row
// points at one of child-0 … child-499 seeded by benchmark().
constexpr int kChildren = 500;

// Shared report stream. Only the main thread writes to it; Writer threads keep their results in
// their own fields.
QTextStream out(stdout);

// Everything a request needs. benchmark() fills it step by step: school id, then base URL and key,
// then token and author id from sign-in.
struct Target {
    QString baseUrl;
    QByteArray apiKey;
    QByteArray token;
    QString schoolId;
    QString authorId;
};

// Builds one compact JSON row whose fields cycle with i. For example, i = 10 gives child
// "child-10", type "presence" (10 % 5 = 0) and date "2025-03-05T09:00:00" (hour 8 + 10 % 9 = 9,
// zero-padded to two digits).
QByteArray diaryRow(const Target& target, const QString& id, int i) {
    static const char* types[] = {"presence", "meal", "sleep", "activity", "bathroom"};
    return QJsonDocument(QJsonObject{
                             {u"id"_s, id},
                             {u"school_id"_s, target.schoolId},
                             {u"child_id"_s, u"child-%1"_s.arg(i % kChildren)},
                             {u"title"_s, u"Diario"_s},
                             {u"description"_s, u"Ha mangiato tutto e ha dormito un'ora"_s},
                             {u"author_id"_s, target.authorId},
                             {u"type"_s, QString::fromLatin1(types[i % 5])},
                             {u"date"_s, u"2025-03-05T%1:00:00"_s.arg(8 + i % 9, 2, 10, QChar(u'0'))},
                         })
        .toJson(QJsonDocument::Compact);
}

// Inserts its share of the rows, one request after the other, on its own connection.
class Writer : public QThread {
public:
    // The target is held by reference, so it must stay alive until the thread ends; run() in this
    // file waits on every writer before it returns.
    Writer(const Target& target, QString prefix, int first, int count)
        : m_target(target)
        , m_prefix(std::move(prefix))
        , m_first(first)
        , m_count(count) {}

    // One latency per request in milliseconds, the failing one included. It is read only after
    // wait(). failure stays empty unless a request got a status other than 201.
    std::vector<double> millis;
    QString failure;

protected:
    // The manager is created inside run() so it lives on the writer thread, which gives each
    // writer its own connection. The local event loop blocks until each reply finishes, so a
    // writer has at most one request in flight.
    void run() override {
        QNetworkAccessManager manager;
        for (int i = m_first; i < m_first + m_count; ++i) {
            QNetworkRequest request(QUrl(m_target.baseUrl + u"/rest/v1/daily_events"_s));
            request.setRawHeader("apikey", m_target.apiKey);
            request.setRawHeader("authorization", "Bearer " + m_target.token);
            request.setRawHeader("content-type", "application/json");
            request.setRawHeader("prefer", "return=minimal");
            QElapsedTimer clock;
            clock.start();
            std::unique_ptr<QNetworkReply> reply(
                manager.post(request, diaryRow(m_target, u"%1-%2"_s.arg(m_prefix).arg(i), i)));
            QEventLoop loop;
            QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            // The interval includes serializing the row, sending it and waiting for the whole
            // reply.
            millis.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            // When there is no HTTP reply (for example a connection error), the attribute is empty
            // and toInt() gives 0, so this is reported as "HTTP 0". The writer stops at its first
            // failure.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status != 201) {
                failure = u"HTTP %1 %2"_s.arg(status).arg(QString::fromUtf8(reply->readAll().left(300)));
                return;
            }
        }
    }

private:
    const Target& m_target;
    QString m_prefix;
    int m_first;
    int m_count;
};

// Nearest-rank percentile on a sorted copy of the samples (the vector is passed by value). With n
// = 4000: q = 0.5 gives index 1999.5 + 0.5 = 2000, and q = 0.99 gives 3959.01 + 0.5, truncated to
// 3959. No samples gives 0.
double at(std::vector<double> samples, double q) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    return samples.at(static_cast<size_t>(q * static_cast<double>(samples.size() - 1) + 0.5));
}

// Rows per second with `writers` at once.
double run(const Target& target, const QString& prefix, int rows, int writers) {
    // Each writer gets rows / writers rows, starting at w times that share. Integer division drops
    // the remainder: 4000 rows with 3 writers gives 1333 each, so 3999 rows are sent.
    std::vector<std::unique_ptr<Writer>> threads;
    for (int w = 0; w < writers; ++w)
        threads.push_back(std::make_unique<Writer>(target, prefix, w * (rows / writers), rows / writers));
    // Wall time from the first start() to the last wait(), so the rate covers all writers
    // together.
    QElapsedTimer clock;
    clock.start();
    for (auto& thread : threads)
        thread->start();
    std::vector<double> millis;
    // Writers are joined in order. A failure is raised only once that writer has been waited for.
    for (auto& thread : threads) {
        thread->wait();
        if (!thread->failure.isEmpty()) throw std::runtime_error(thread->failure.toStdString());
        millis.insert(millis.end(), thread->millis.begin(), thread->millis.end());
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    // The rate counts the timed requests, not the requested rows, so a remainder dropped by the
    // split is not counted.
    const double rate = double(millis.size()) / seconds;
    out << u"%1 writer(s)"_s.arg(writers).leftJustified(14)
        << u"%1 rows/s"_s.arg(rate, 0, 'f', 0).leftJustified(16)
        << u"request p50 %1 ms   p99 %2 ms   (n=%3)"_s.arg(at(millis, 0.5), 0, 'f', 2)
               .arg(at(millis, 0.99), 0, 'f', 2)
               .arg(millis.size())
        << "\n"
        << Qt::flush;
    return rate;
}

// Rates of the anchor for one writer and for many writers, compared with the server's rates in
// benchmark().
struct Rates {
    double one = 0;
    double many = 0;
};

// The same runs against the PostgreSQL-backed anchor; nothing when PostgreSQL is not installed.
std::optional<Rates> anchorRates(const Target& like, int rows, int writers) {
#ifndef PIMBROOK_WITH_POSTGRES
    Q_UNUSED(like);
    Q_UNUSED(rows);
    Q_UNUSED(writers);
    out << "built without libpq: no anchor\n";
    return std::nullopt;
#else
    // If the anchor cannot be started, nothing is returned and benchmark() prints no comparison.
    PostgresAnchor anchor;
    if (!startAnchor(anchor, out)) return std::nullopt;
    // The copy keeps the key, token, school and author ids; only the base URL is changed to the
    // anchor's port.
    Target target = like;
    target.baseUrl = u"http://127.0.0.1:%1"_s.arg(anchor.port());
    out << "PostgreSQL anchor (synchronous_commit on, its default):\n";
    // The same 200-row warm-up as for the server, so the measured runs start from a warmed-up
    // state.
    run(target, u"warm"_s, 200, 1);
    Rates rates;
    rates.one = run(target, u"one"_s, rows, 1);
    rates.many = run(target, u"many"_s, rows, writers);
    return rates;
#endif
}

// The order matters: create the school, seed the children, start the server and read its port,
// read the key, sign in, and only then start the timed runs.
void benchmark(const QString& exe, int rows, int writers, bool withPostgres) {
    // The temporary folder is deleted when this function returns, so every invocation starts on a
    // fresh data folder.
    QTemporaryDir dir;
    const QString data = dir.filePath(u"data"_s);
    Target target;
    target.schoolId = createdSchoolId(
        runCommand(exe,
                   {u"create-school"_s, u"--data"_s, data, u"--name"_s, u"Scuola Bench"_s, u"--admin-email"_s,
                    u"admin@bench.it"_s, u"--admin-password"_s, u"bench-password"_s},
                   kCommandTimeoutMs));
    // These ids, child-0 … child-499, are exactly the child_id values that diaryRow generates.
    QJsonArray children;
    for (int i = 0; i < kChildren; ++i)
        children.append(QJsonObject{{u"id"_s, u"child-%1"_s.arg(i)},
                                    {u"school_id"_s, target.schoolId},
                                    {u"first_name"_s, u"Bimbo %1"_s.arg(i)},
                                    {u"last_name"_s, u"Rossi"_s},
                                    {u"date_of_birth"_s, u"2021-05-01"_s}});
    QFile seed(dir.filePath(u"seed.json"_s));
    if (!seed.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the seed file");
    seed.write(QJsonDocument(QJsonObject{{u"children"_s, children}}).toJson(QJsonDocument::Compact));
    seed.close();
    runCommand(exe, {u"seed"_s, u"--data"_s, data, seed.fileName()}, kCommandTimeoutMs);

    QProcess server;
    // The server's stderr goes to BENCH_SERVER_LOG or is discarded; stdout stays piped so the
    // address can be read from it.
    server.setStandardErrorFile(qEnvironmentVariable("BENCH_SERVER_LOG", QProcess::nullDevice()));
    server.start(exe, {u"serve"_s, u"--data"_s, data, u"--host"_s, u"127.0.0.1"_s, u"--port"_s, u"0"_s});
    if (!server.waitForReadyRead(30'000)) throw std::runtime_error("the server did not start");
    const auto match =
        QRegularExpression(u"http://127\\.0\\.0\\.1:(\\d+)"_s).match(QString::fromUtf8(server.readAll()));
    if (!match.hasMatch()) throw std::runtime_error("the server did not print its address");
    target.baseUrl = u"http://127.0.0.1:"_s + match.captured(1);
    // The key is the text after "SUPABASE_ANON_KEY=" up to the end of that line of the keys
    // command's output.
    target.apiKey = runCommand(exe, {u"keys"_s, u"--data"_s, data}, kCommandTimeoutMs)
                        .section(u"SUPABASE_ANON_KEY="_s, 1)
                        .section(u'\n', 0, 0)
                        .toLatin1();

    // Sign-in runs on the main thread with its own event loop. The HTTP status is not checked; a
    // missing access_token is what counts as failure.
    QNetworkAccessManager manager;
    QNetworkRequest signIn(QUrl(target.baseUrl + u"/auth/v1/token?grant_type=password"_s));
    signIn.setRawHeader("apikey", target.apiKey);
    signIn.setRawHeader("content-type", "application/json");
    std::unique_ptr<QNetworkReply> reply(
        manager.post(signIn, R"({"email":"admin@bench.it","password":"bench-password"})"));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject session = QJsonDocument::fromJson(reply->readAll()).object();
    target.token = session.value(u"access_token"_s).toString().toLatin1();
    target.authorId = session.value(u"user"_s).toObject().value(u"id"_s).toString();
    if (target.token.isEmpty()) throw std::runtime_error("sign-in failed");

    out << "pimbrook-server:\n";
    // A 200-row warm-up before the measured runs. Its line is printed but its rate is not used.
    run(target, u"warm"_s, 200, 1);
    const double one = run(target, u"one"_s, rows, 1);
    const double many = run(target, u"many"_s, rows, writers);
    // For example, 3200 rows/s with 8 writers against 800 rows/s with one prints "8 writers / 1
    // writer: 4.00x".
    out << u"%1 writers / 1 writer: %2x"_s.arg(writers).arg(many / one, 0, 'f', 2) << "\n";
    // The server is stopped before the anchor runs, so the two do not compete for the machine.
    server.terminate();
    server.waitForFinished(10'000);

    if (!withPostgres) return;
    if (const auto anchor = anchorRates(target, rows, writers)) {
        // A ratio above 1 means the server inserted faster than the anchor with the same number of
        // writers.
        out << u"against the anchor: 1 writer %1x, %2 writers %3x"_s.arg(one / anchor->one, 0, 'f', 2)
                   .arg(writers)
                   .arg(many / anchor->many, 0, 'f', 2)
            << "\n";
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {u"server"_s, u"pimbrook-server executable"_s, u"path"_s, QString::fromUtf8(PIMBROOK_SERVER_EXE)});
    parser.addOption({u"rows"_s, u"rows inserted in each run"_s, u"n"_s, u"4000"_s});
    parser.addOption({u"writers"_s, u"writers at once"_s, u"n"_s, u"8"_s});
    parser.addOption({u"no-postgres"_s, u"skip the PostgreSQL anchor"_s});
    parser.process(app);
    // Any std::exception from setup or from a run is printed to stderr and exits with status 1.
    try {
        benchmark(parser.value(u"server"_s), parser.value(u"rows"_s).toInt(),
                  parser.value(u"writers"_s).toInt(), !parser.isSet(u"no-postgres"_s));
    } catch (const std::exception& error) {
        QTextStream(stderr) << "benchmark failed: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
