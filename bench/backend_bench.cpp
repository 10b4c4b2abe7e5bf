// Measures pimbrook-server through HTTP on 127.0.0.1: a real server process on a fresh data
// folder with one school of 500 children and 100,000 diary rows, signed in as its
// administrator (so the access rules run as they do for the application).
//
// Usage: backend_bench [--server PATH] [--children 500] [--events 100000]

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QTextStream out(stdout);

struct Reply {
    int status = 0;
    QByteArray body;
};

struct Client {
    QNetworkAccessManager manager;
    QString baseUrl;
    QByteArray apiKey;
    QByteArray token;

    QCoro::Task<Reply> send(QByteArray method, QString pathAndQuery, QByteArray body = {},
                            QByteArray prefer = {}) {
        QNetworkRequest request(QUrl(baseUrl + pathAndQuery));
        request.setRawHeader("apikey", apiKey);
        request.setRawHeader("authorization", "Bearer " + (token.isEmpty() ? apiKey : token));
        request.setRawHeader("content-type", "application/json");
        if (!prefer.isEmpty()) request.setRawHeader("prefer", prefer);
        std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
        co_await reply.get();
        co_return Reply{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    }
};

struct Figures {
    double p50 = 0, p95 = 0;
};

Figures percentiles(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        return samples.at(static_cast<size_t>(q * static_cast<double>(samples.size() - 1)));
    };
    return {at(0.50), at(0.95)};
}

void expect(const Reply& reply, int status, const char* what) {
    if (reply.status != status)
        throw std::runtime_error(std::string(what) + ": HTTP " + std::to_string(reply.status) + " " +
                                 reply.body.left(300).toStdString());
}

QString runCommand(const QString& exe, const QStringList& arguments) {
    QProcess process;
    process.start(exe, arguments);
    if (!process.waitForFinished(600'000) || process.exitCode() != 0)
        throw std::runtime_error("command failed: " + arguments.join(u' ').toStdString() + "\n" +
                                 process.readAllStandardError().toStdString());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QByteArray seedFile(const QString& schoolId, int children, int events, QStringList* childIds) {
    static const char* types[] = {"presence", "meal", "sleep", "activity", "bathroom"};
    QJsonArray childRows;
    for (int i = 0; i < children; ++i) {
        const QString id = u"child-"_s + QString::number(i).rightJustified(4, u'0');
        childIds->append(id);
        childRows.append(QJsonObject{
            {u"id"_s, id},
            {u"school_id"_s, schoolId},
            {u"first_name"_s, u"Bimbo %1"_s.arg(i)},
            {u"last_name"_s, u"Rossi"_s},
            {u"date_of_birth"_s, u"2021-05-"_s + QString::number(1 + i % 28).rightJustified(2, u'0')}});
    }
    QJsonArray eventRows;
    for (int i = 0; i < events; ++i) {
        const int day = i / children;
        eventRows.append(QJsonObject{
            {u"id"_s, u"event-%1"_s.arg(i)},
            {u"school_id"_s, schoolId},
            {u"child_id"_s, childIds->at(i % children)},
            {u"title"_s, u"Diario"_s},
            {u"description"_s, u"Nota del giorno %1"_s.arg(day)},
            {u"author_id"_s, u"bench-author"_s},
            {u"type"_s, QString::fromLatin1(types[i % 5])},
            {u"date"_s, QDateTime(QDate(2024, 1, 1).addDays(day), QTime(8 + i % 9, 0)).toString(Qt::ISODate)},
        });
    }
    return QJsonDocument(QJsonObject{{u"children"_s, childRows}, {u"daily_events"_s, eventRows}})
        .toJson(QJsonDocument::Compact);
}

QCoro::Task<> benchmark(QString exe, int children, int events) {
    QTemporaryDir dir;
    const QString data = dir.filePath(u"data"_s);
    QElapsedTimer clock;

    clock.start();
    const QString schoolId = runCommand(exe, {u"create-school"_s, u"--data"_s, data, u"--name"_s,
                                              u"Scuola Bench"_s, u"--admin-email"_s, u"admin@bench.it"_s,
                                              u"--admin-password"_s, u"bench-password"_s});
    QStringList childIds;
    QFile seed(dir.filePath(u"seed.json"_s));
    if (!seed.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the seed file");
    seed.write(seedFile(schoolId, children, events, &childIds));
    seed.close();
    runCommand(exe, {u"seed"_s, u"--data"_s, data, seed.fileName()});
    out << "seeded " << children << " children and " << events << " diary rows in "
        << clock.elapsed() / 1000.0 << " s\n"
        << Qt::flush;

    QProcess server;
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start(exe, {u"serve"_s, u"--data"_s, data, u"--host"_s, u"127.0.0.1"_s, u"--port"_s, u"0"_s});
    if (!server.waitForReadyRead(30'000)) throw std::runtime_error("the server did not start");
    const auto match =
        QRegularExpression(u"http://127\\.0\\.0\\.1:(\\d+)"_s).match(QString::fromUtf8(server.readAll()));
    if (!match.hasMatch()) throw std::runtime_error("the server did not print its address");
    const QString baseUrl = u"http://127.0.0.1:"_s + match.captured(1);
    const QByteArray anonKey = runCommand(exe, {u"keys"_s, u"--data"_s, data})
                                   .section(u"SUPABASE_ANON_KEY="_s, 1)
                                   .section(u'\n', 0, 0)
                                   .toLatin1();

    Client client;
    client.baseUrl = baseUrl;
    client.apiKey = anonKey;
    const QByteArray credentials = R"({"email":"admin@bench.it","password":"bench-password"})";

    // (d) sign-in
    std::vector<double> signIns;
    QJsonObject session;
    for (int i = 0; i < 30; ++i) {
        clock.restart();
        const Reply reply =
            co_await client.send("POST", u"/auth/v1/token?grant_type=password"_s, credentials);
        signIns.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        expect(reply, 200, "sign-in");
        session = QJsonDocument::fromJson(reply.body).object();
    }
    client.token = session.value(u"access_token"_s).toString().toLatin1();
    const QString adminId = session.value(u"user"_s).toObject().value(u"id"_s).toString();

    // (a) all children of the school
    const QString childrenPath = u"/rest/v1/children?select=*&school_id=eq."_s + schoolId;
    std::vector<double> allChildren;
    for (int i = 0; i < 100; ++i) {
        clock.restart();
        const Reply reply = co_await client.send("GET", childrenPath);
        allChildren.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        expect(reply, 200, "children");
        if (i == 0 && QJsonDocument::fromJson(reply.body).array().size() != children)
            throw std::runtime_error("children: wrong row count");
    }

    // (b) one child's diary, newest first
    std::vector<double> diary;
    for (int i = 0; i < 200; ++i) {
        const QString path = u"/rest/v1/daily_events?select=*&child_id=eq."_s +
                             childIds.at((i * 37) % children) + u"&order=date.desc"_s;
        clock.restart();
        const Reply reply = co_await client.send("GET", path);
        diary.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        expect(reply, 200, "diary");
        if (i == 0 && QJsonDocument::fromJson(reply.body).array().size() != events / children)
            throw std::runtime_error("diary: wrong row count");
    }

    // (c) one insert
    std::vector<double> inserts;
    for (int i = 0; i < 200; ++i) {
        const QJsonObject row{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                              {u"school_id"_s, schoolId},
                              {u"child_id"_s, childIds.at(i % children)},
                              {u"title"_s, u"Pranzo"_s},
                              {u"description"_s, u"Ha mangiato tutto"_s},
                              {u"author_id"_s, adminId},
                              {u"type"_s, u"meal"_s},
                              {u"date"_s, u"2025-03-05T12:30:00"_s}};
        clock.restart();
        const Reply reply = co_await client.send("POST", u"/rest/v1/daily_events"_s,
                                                 QJsonDocument(row).toJson(QJsonDocument::Compact));
        inserts.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        expect(reply, 201, "insert");
    }

    // (a) again with 8 concurrent clients, each on its own connection
    constexpr int kClients = 8;
    constexpr int kPerClient = 50;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < kClients; ++i) {
        auto c = std::make_unique<Client>();
        c->baseUrl = baseUrl;
        c->apiKey = anonKey;
        c->token = client.token;
        clients.push_back(std::move(c));
    }
    int finished = 0;
    int failures = 0;
    const auto loop = [&](Client* c) -> QCoro::Task<> {
        for (int i = 0; i < kPerClient; ++i) {
            const Reply reply = co_await c->send("GET", childrenPath);
            if (reply.status != 200) ++failures;
        }
        ++finished;
    };
    clock.restart();
    std::vector<QCoro::Task<>> running;
    for (auto& c : clients)
        running.push_back(loop(c.get()));
    for (auto& task : running)
        co_await task;
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    server.terminate();
    server.waitForFinished(10'000);

    const auto line = [](const QString& name, const std::vector<double>& samples) {
        const Figures f = percentiles(samples);
        out << name.leftJustified(46)
            << u"p50 %1 ms   p95 %2 ms   (n=%3)"_s.arg(f.p50, 0, 'f', 2)
                   .arg(f.p95, 0, 'f', 2)
                   .arg(samples.size())
            << "\n";
    };
    line(u"(a) all children of the school (%1 rows)"_s.arg(children), allChildren);
    line(u"(b) one child's diary by date (%1 rows)"_s.arg(events / children), diary);
    line(u"(c) one insert"_s, inserts);
    line(u"(d) sign-in"_s, signIns);
    out << u"(a) with %1 concurrent clients: %2 requests/s (%3 requests, %4 failed)"_s.arg(kClients)
               .arg(kClients * kPerClient / seconds, 0, 'f', 1)
               .arg(kClients * kPerClient)
               .arg(failures)
        << "\n"
        << Qt::flush;
    Q_UNUSED(finished);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {u"server"_s, u"pimbrook-server executable"_s, u"path"_s, QString::fromUtf8(PIMBROOK_SERVER_EXE)});
    parser.addOption({u"children"_s, u"children in the school"_s, u"n"_s, u"500"_s});
    parser.addOption({u"events"_s, u"diary rows"_s, u"n"_s, u"100000"_s});
    parser.process(app);

    int code = 0;
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await benchmark(parser.value(u"server"_s), parser.value(u"children"_s).toInt(),
                               parser.value(u"events"_s).toInt());
        } catch (const std::exception& error) {
            QTextStream(stderr) << "benchmark failed: " << error.what() << "\n";
            code = 1;
        }
        QCoreApplication::exit(code);
    };
    // Started from the event loop, so that an early failure's exit() is not lost before exec().
    std::optional<QCoro::Task<>> task;
    QTimer::singleShot(0, &app, [&] { task.emplace(run()); });
    app.exec();
    return code;
}
