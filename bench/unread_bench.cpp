// The unread-message counts against the length of the chat history: an in-process pimbrook-server on its
// own thread, a school of 500 families (20 classes, 50 educators) and a year of its chats at a time
// (50,000 messages: the school-wide chat, each class's two chats, each family's chat, most of them read);
// after each year, the counts of the administrator, an educator and a parent through the data API, and
// side by side on the same file the query behind them and a scan of the whole history (as they were
// counted before they were kept). The machine's load moves the times; the ratio of the two queries less.
//
// Usage: unread_bench [--years 3] [--messages 50000] [--calls 50]

#include "app/provisioning.h"
#include "bench_server.h"
#include "schema/chat_unread_tally.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QTextStream out(stdout);
const QString kSchool = u"bench_school"_s;
constexpr int kFamilies = 500;
constexpr int kClasses = 20;
constexpr int kEducators = 50;

QString educator(int i) {
    return u"educator-%1"_s.arg(i % kEducators);
}
QString parent(int i) {
    return u"parent-%1"_s.arg(i % kFamilies);
}
QString child(int i) {
    return u"child-%1"_s.arg(i % kFamilies);
}
QString schoolClass(int i) {
    return u"class-%1"_s.arg(i % kClasses);
}

void seedSchool(server::BackendServer& backend, QStringList& tokens) {
    server::Provisioning provisioning(backend);
    provisioning.createSchool(u"Scuola Benchmark"_s, kSchool);
    QJsonArray profiles, classes, links, children;
    const auto person = [&](const QString& id, const QString& role) {
        profiles.append(QJsonObject{{u"id"_s, id},
                                    {u"school_id"_s, kSchool},
                                    {u"first_name"_s, u"Nome"_s},
                                    {u"last_name"_s, u"Cognome"_s},
                                    {u"email"_s, id + u"@bench.it"_s},
                                    {u"role"_s, role},
                                    {u"is_approved"_s, true}});
    };
    person(u"admin"_s, u"ADMIN"_s);
    for (int i = 0; i < kClasses; ++i)
        classes.append(QJsonObject{{u"id"_s, schoolClass(i)},
                                   {u"school_id"_s, kSchool},
                                   {u"name"_s, u"Sezione %1"_s.arg(i)},
                                   {u"color"_s, 1}});
    for (int i = 0; i < kEducators; ++i) {
        person(educator(i), u"EDUCATOR"_s);
        links.append(QJsonObject{{u"educator_id"_s, educator(i)}, {u"class_id"_s, schoolClass(i)}});
    }
    for (int i = 0; i < kFamilies; ++i) {
        person(parent(i), u"PARENT"_s);
        children.append(QJsonObject{{u"id"_s, child(i)},
                                    {u"school_id"_s, kSchool},
                                    {u"parent_id"_s, parent(i)},
                                    {u"assigned_class_id"_s, schoolClass(i)}});
    }
    provisioning.upsertRows(u"profiles"_s, profiles);
    provisioning.upsertRows(u"school_classes"_s, classes);
    provisioning.upsertRows(u"educator_classes"_s, links);
    provisioning.upsertRows(u"children"_s, children);
    for (const auto& id : {u"admin"_s, educator(0), parent(0)})
        tokens.append(BenchServer::tokenFor(backend, id));
}

// A year of chats at the page bench's proportions; all but the last few hundred messages of each room
// have been read by the room's family or staff.
void seedYear(server::BackendServer& backend, int year, int messages) {
    server::Provisioning provisioning(backend);
    QJsonArray rows;
    for (int i = 0; i < messages; ++i) {
        QJsonObject row{{u"id"_s, u"msg-%1-%2"_s.arg(year).arg(i)},
                        {u"school_id"_s, kSchool},
                        {u"sender_id"_s, educator(i)},
                        {u"content"_s, u"Messaggio %1: tutto bene oggi, a domani."_s.arg(i)}};
        const bool recent = i > messages - 2000;
        switch (i % 10) {
        case 0:
            row.insert(u"scope"_s, u"GLOBAL"_s);
            break;
        case 1:
        case 2:
            row.insert(u"scope"_s, u"CLASS"_s);
            row.insert(u"target_id"_s, schoolClass(i));
            break;
        case 3:
        case 4:
            row.insert(u"scope"_s, u"CLASS_PARENTS"_s);
            row.insert(u"target_id"_s, schoolClass(i));
            row.insert(u"sender_id"_s, parent(i));
            break;
        default: {
            const int family = (i / 10) % kFamilies;
            row.insert(u"scope"_s, u"FAMILY"_s);
            row.insert(u"target_id"_s, child(family));
            if (i % 2 == 0) row.insert(u"sender_id"_s, parent(family));
            if (!recent) row.insert(u"read_by"_s, QJsonArray{parent(family), educator(family), u"admin"_s});
        }
        }
        if (!recent && !row.contains(u"read_by"_s))
            row.insert(u"read_by"_s, QJsonArray{u"admin"_s, educator(0), parent(0)});
        rows.append(row);
        if (rows.size() == 5000) {
            provisioning.upsertRows(u"chat_messages"_s, rows);
            rows = {};
        }
    }
    if (!rows.isEmpty()) provisioning.upsertRows(u"chat_messages"_s, rows);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The counts as they were before they were kept (binds: reader, school, reader).
const QString kHistoryScan =
    u"SELECT scope, target_id, count(*) FROM chat_messages WHERE sender_id IS NOT ? AND school_id = ? AND "
    "NOT EXISTS (SELECT 1 FROM json_each(read_by) WHERE value = ?) GROUP BY scope, target_id"_s;

// Median milliseconds of the counts through the data API, from sending to the whole answer.
double apiCounts(QNetworkAccessManager& http, quint16 port, const QString& anonKey, const QString& token,
                 int calls, qsizetype& rooms) {
    std::vector<double> times;
    for (int i = 0; i < calls; ++i) {
        QNetworkRequest request(QUrl(u"http://127.0.0.1:%1/rest/v1/rpc/chat_unread_counts"_s.arg(port)));
        request.setRawHeader("apikey", anonKey.toUtf8());
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setRawHeader("Content-Type", "application/json");
        QElapsedTimer clock;
        clock.start();
        QNetworkReply* reply = http.post(request, R"({"p_school_id":"bench_school"})"_ba);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            throw std::runtime_error("counts refused: " + reply->readAll().toStdString());
        rooms = QJsonDocument::fromJson(reply->readAll()).array().size();
        reply->deleteLater();
    }
    return median(times);
}

// Median milliseconds of the counts' query on a connection of its own: from the kept counts, or by a
// scan of the whole history as they were counted before.
double queriedCounts(const QString& file, const QString& sql, const QString& reader, int calls) {
    std::vector<double> times;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"scan"_s);
        db.setDatabaseName(file);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (!db.open()) throw std::runtime_error("cannot open the database file");
        for (int i = 0; i < calls; ++i) {
            QElapsedTimer clock;
            clock.start();
            QSqlQuery query(db);
            query.prepare(sql);
            query.addBindValue(reader);
            query.addBindValue(kSchool);
            if (sql == kHistoryScan) query.addBindValue(reader);
            if (!query.exec()) throw std::runtime_error("the scan failed");
            while (query.next()) {
            }
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    QSqlDatabase::removeDatabase(u"scan"_s);
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({{u"years"_s, u"Years of chat."_s, u"n"_s, u"3"_s},
                       {u"messages"_s, u"Messages a year."_s, u"n"_s, u"50000"_s},
                       {u"calls"_s, u"Calls per reader and year."_s, u"n"_s, u"50"_s}});
    parser.process(app);
    const int years = std::max(1, parser.value(u"years"_s).toInt());
    const int messages = parser.value(u"messages"_s).toInt();
    const int calls = std::max(1, parser.value(u"calls"_s).toInt());

    QStringList tokens;
    BenchServer backend([&](server::BackendServer& seeded) { seedSchool(seeded, tokens); });
    if (!backend.startAndWait()) {
        out << "server failed: " << backend.error() << "\n";
        return 1;
    }
    QNetworkAccessManager http;
    const QStringList readers{u"admin"_s, educator(0), parent(0)};
    const QStringList names{u"administrator"_s, u"educator"_s, u"parent"_s};
    try {
        for (int year = 1; year <= years; ++year) {
            QElapsedTimer clock;
            clock.start();
            backend.onServer([&](server::BackendServer& running) { seedYear(running, year, messages); });
            out << year << " year(s) of chat (" << year * messages << " messages, seeded in "
                << clock.elapsed() / 1000.0 << " s)\n";
            for (int i = 0; i < readers.size(); ++i) {
                qsizetype rooms = 0;
                const double kept =
                    apiCounts(http, backend.port(), backend.anonKey(), tokens.at(i), calls, rooms);
                const double keptSql = queriedCounts(
                    backend.databaseFile(), server::ChatUnreadTally::unreadQuery(), readers.at(i), calls);
                const double scanned =
                    queriedCounts(backend.databaseFile(), kHistoryScan, readers.at(i), calls);
                out << "  " << names.at(i) << ": " << QString::number(kept, 'f', 2)
                    << " ms through the data API (" << rooms << " rooms with unread messages); query "
                    << QString::number(keptSql, 'f', 2) << " ms, the history scan "
                    << QString::number(scanned, 'f', 2) << " ms ("
                    << QString::number(scanned / keptSql, 'f', 0) << "x)\n";
                out.flush();
            }
        }
    } catch (const std::exception& error) {
        out << "unread_bench: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
