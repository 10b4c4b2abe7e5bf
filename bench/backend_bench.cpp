// Measures pimbrook-server through HTTP on 127.0.0.1: a real server process on a data folder with one
// school of one or more years of data (500 children, their parents, 50 educators; each year 1,000,000
// diary rows, lunch bookings and staff clock records, and the lists a school accumulates at its own
// proportions: 12 fees and 6 locker notes a child, 150 announcements, 40 documents and the parents'
// returned copies, a menu a school day, two menu plans, weekly therapy sessions for one child in ten, two
// meeting requests and one feedback a family, 20 calendar exceptions), signed in as its administrator (so
// the access rules run as they do for the application). Requests have the shapes the application sends.
//
// Usage: backend_bench [--server PATH] [--children 500] [--years 1] [--events 1000000] [--data DIR]
//                      [--lists-unbounded | --unbounded]
//   --years N          years of data up to today (the diary's --events rows in each)
//   --data DIR         keep the seeded folder there and reuse it on the next run (seeding takes minutes)
//   --lists-unbounded  send the school's accumulating lists (fees, notes, board, archive, canteen, meetings,
//                      sessions, feedback, calendar) without their windows, as the app did before
//   --unbounded        the same, and the diary, bookings and staff records without their windows too

#include "bench_reply.h"
#include "school_year.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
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

using namespace benchschool;

namespace {

QTextStream out(stdout);

struct Client {
    QNetworkAccessManager manager;
    QString baseUrl;
    QByteArray apiKey;
    QByteArray token;

    // The network stack asks for gzip by itself and unpacks the answer; `acceptEncoding` set by hand
    // turns that off, so the body is then the answer as sent.
    QCoro::Task<Reply> send(QByteArray method, QString pathAndQuery, QByteArray body = {},
                            QByteArray prefer = {}, QByteArray accept = {}, QByteArray acceptEncoding = {}) {
        QNetworkRequest request(QUrl(baseUrl + pathAndQuery));
        request.setRawHeader("apikey", apiKey);
        request.setRawHeader("authorization", "Bearer " + (token.isEmpty() ? apiKey : token));
        request.setRawHeader("content-type", "application/json");
        if (!prefer.isEmpty()) request.setRawHeader("prefer", prefer);
        if (!accept.isEmpty()) request.setRawHeader("accept", accept);
        if (!acceptEncoding.isEmpty()) request.setRawHeader("accept-encoding", acceptEncoding);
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

// The requests of one application-wide refresh as the administrator's app sends them: one per list
// provider (three for the educators), each as the data service builds it. Keep in step with
// src/services (supabase_data_service_*.cpp and the providers).
struct AppRequest {
    QString name;
    QString pathAndQuery;
    QByteArray accept; // the single-object type, when the service asks for one row
};

// How much of the refresh goes without its windows: none, the school's accumulating lists (the app
// before they had windows), or every list (the app before the diary had its windows as well).
enum class Unbounded { none, lists, all };

QList<AppRequest> refreshRequests(const YearOfData& year, Unbounded unbounded) {
    const QString s = u"school_id=eq."_s + year.schoolId;
    // DateWindow::schoolLists: today and the year ahead.
    const QString from = year.today.toString(Qt::ISODate);
    const QString to = year.today.addYears(1).addDays(1).toString(Qt::ISODate);
    const auto window = [&](const QString& column) {
        return unbounded == Unbounded::all ? QString() : u"&%1=gte.%2&%1=lt.%3"_s.arg(column, from, to);
    };
    // The windows of the accumulating lists (date_window.h): the school year, a month ago, this month.
    const bool lists = unbounded == Unbounded::none;
    const QString schoolYear = schoolYearStart(year.today).toString(Qt::ISODate);
    const QString monthAgo = year.today.addMonths(-1).toString(Qt::ISODate);
    const QString thisMonth = QDate(year.today.year(), year.today.month(), 1).toString(Qt::ISODate);
    const auto term = [&](const QString& filter) { return lists ? u'&' + filter : QString(); };
    const QString notes = term(u"or=(is_resolved.not.is.true,date_added.gte.%1)"_s.arg(monthAgo));
    const QString sessions =
        term(u"or=(status.eq.scheduled,status.is.null,scheduled_date_time.gte.%1)"_s.arg(monthAgo));
    const QString meetings =
        term(u"or=(status.eq.pending,status.is.null,created_at.gte.%1,scheduled_date_time.gte.%1)"_s.arg(
            monthAgo));
    const QString withAuthor = u"select=*,profiles(first_name,last_name)"_s;
    const QByteArray object = "application/vnd.pgrst.object+json";
    QList<AppRequest> requests{
        {u"school row"_s, u"/rest/v1/school_tenants?select=*&id=eq."_s + year.schoolId, object},
        {u"parents"_s, u"/rest/v1/profiles?select=*&"_s + s + u"&role=in.(PARENT,DELEGATE)"_s, {}},
        {u"pending users"_s, u"/rest/v1/profiles?select=*&"_s + s + u"&is_approved=eq.false"_s, {}},
        {u"children"_s, u"/rest/v1/children?select=*&"_s + s, {}},
        {u"classes"_s, u"/rest/v1/school_classes?select=*&"_s + s, {}},
        {u"educators"_s, u"/rest/v1/profiles?select=*&"_s + s + u"&role=eq.EDUCATOR"_s, {}},
        {u"educators: class links"_s, u"/rest/v1/educator_classes?select=*"_s, {}},
        {u"educators: classes"_s, u"/rest/v1/school_classes?select=*&"_s + s, {}},
        {u"staff attendance"_s,
         u"/rest/v1/educator_attendance?select=*&"_s + s + window(u"timestamp"_s) +
             u"&order=timestamp.desc"_s,
         {}},
        {u"school diary"_s,
         u"/rest/v1/daily_events?select=*&"_s + s + window(u"date"_s) + u"&order=date.desc"_s,
         {}},
        {u"announcements"_s,
         u"/rest/v1/announcements?"_s + withAuthor + u'&' + s + term(u"date=gte."_s + schoolYear) +
             u"&order=date.desc"_s,
         {}},
        {u"school documents"_s,
         u"/rest/v1/school_documents?"_s + withAuthor + u'&' + s + term(u"upload_date=gte."_s + schoolYear) +
             u"&order=upload_date.desc"_s,
         {}},
        {u"canteen menus"_s,
         u"/rest/v1/canteen_menus?select=*&"_s + s + term(u"date=gte."_s + thisMonth) + u"&order=date.asc"_s,
         {}},
        {u"menu plans"_s,
         u"/rest/v1/canteen_menu_plans?select=*&"_s + s + term(u"valid_until=gte."_s + schoolYear) +
             u"&order=valid_from.desc"_s,
         {}},
        {u"lunch bookings"_s, u"/rest/v1/lunch_bookings?select=*&"_s + s + window(u"date"_s), {}},
        {u"locker notes"_s,
         u"/rest/v1/locker_notes?select=*&"_s + s + notes + u"&order=date_added.desc"_s,
         {}},
        {u"one child's locker notes"_s,
         u"/rest/v1/locker_notes?select=*&"_s + s + u"&child_id=eq."_s + year.childIds.first() + notes +
             u"&order=date_added.desc"_s,
         {}},
        {u"school fees"_s,
         u"/rest/v1/school_fees?select=*&"_s + s +
             term(u"or=(is_confirmed_by_admin.not.is.true,due_date.gte.%1)"_s.arg(schoolYear)),
         {}},
        {u"fee templates"_s, u"/rest/v1/school_fee_templates?select=*&"_s + s, {}},
        {u"fee automations"_s, u"/rest/v1/school_fee_automations?select=*&"_s + s, {}},
        {u"school calendar"_s,
         u"/rest/v1/school_calendar?select=*&"_s + s +
             term(u"or=(date.gte.%1,end_date.gte.%1)"_s.arg(schoolYear)),
         {}},
        {u"appointment requests"_s,
         u"/rest/v1/appointment_requests?select=*&"_s + s + meetings + u"&order=created_at.desc"_s,
         {}},
        {u"own appointment requests"_s,
         u"/rest/v1/appointment_requests?select=*&"_s + s + u"&parent_id=eq."_s + year.adminId + meetings +
             u"&order=created_at.desc"_s,
         {}},
        {u"therapy sessions"_s,
         u"/rest/v1/therapy_appointments?select=*&"_s + s + sessions + u"&order=scheduled_date_time.desc"_s,
         {}},
        {u"one child's therapy sessions"_s,
         u"/rest/v1/therapy_appointments?select=*&"_s + s + u"&child_id=eq."_s + year.childIds.first() +
             sessions + u"&order=scheduled_date_time.desc"_s,
         {}},
        {u"own children (therapy sessions)"_s,
         u"/rest/v1/children?select=id&or=(parent_id.eq.%1,guardian_ids.cs.{%1})"_s.arg(year.adminId),
         {}},
        {u"feedback"_s,
         u"/rest/v1/school_feedbacks?select=*&"_s + s + term(u"created_at=gte."_s + schoolYear) +
             u"&order=created_at.desc"_s,
         {}},
    };
    // Before, a child's page read the school's whole list of notes (already among the requests).
    if (!lists)
        requests.removeIf([](const AppRequest& r) { return r.name == u"one child's locker notes"_s; });
    return requests;
}

// The server's own time for each request, read from its request log ("… 200 12.3ms").
class ServerLog {
public:
    explicit ServerLog(QProcess& server)
        : m_server(server) {
        QObject::connect(&server, &QProcess::readyReadStandardError, [this] { read(); });
    }
    qsizetype lines() const { return m_millis.size(); }
    // Waits until `count` lines have come, then the sum of their times from line `from` on.
    QCoro::Task<double> millisSince(qsizetype from, qsizetype count) {
        for (int i = 0; i < 100 && m_millis.size() < from + count; ++i)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        double sum = 0;
        for (qsizetype i = from; i < std::min(from + count, m_millis.size()); ++i)
            sum += m_millis.at(i);
        co_return sum;
    }
    double at(qsizetype line) const { return line < m_millis.size() ? m_millis.at(line) : -1; }

private:
    void read() {
        m_pending += m_server.readAllStandardError();
        static const QRegularExpression time(u" (\\d+(?:\\.\\d+)?)ms$"_s);
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const auto match = time.match(QString::fromUtf8(m_pending.left(end)).trimmed());
            m_pending.remove(0, end + 1);
            if (match.hasMatch()) m_millis.append(match.captured(1).toDouble());
        }
    }
    QProcess& m_server;
    QByteArray m_pending;
    QList<double> m_millis;
};

QCoro::Task<> benchmark(QString exe, YearOfData year, QString keptData, Unbounded unbounded) {
    QTemporaryDir dir;
    const QString data = keptData.isEmpty() ? dir.filePath(u"data"_s) : keptData;
    QElapsedTimer clock;

    clock.start();
    QFile marker(data + u"/bench-school.txt"_s);
    if (marker.open(QIODevice::ReadOnly)) {
        const QStringList saved = QString::fromUtf8(marker.readAll()).split(u'\n');
        year.schoolId = saved.value(0);
        year.today = QDate::fromString(saved.value(1), Qt::ISODate);
        year.children = saved.value(2).toInt();
        year.years = std::max(1, saved.value(3).toInt());
        for (int i = 0; i < year.children; ++i)
            year.childIds.append(u"child-"_s + QString::number(i).rightJustified(4, u'0'));
        out << "reusing the school seeded in " << data << " for " << saved.value(1) << "\n" << Qt::flush;
    } else {
        year.schoolId = createdSchoolId(
            runCommand(exe,
                       {u"create-school"_s, u"--data"_s, data, u"--name"_s, u"Scuola Bench"_s,
                        u"--admin-email"_s, u"admin@bench.it"_s, u"--admin-password"_s, u"bench-password"_s},
                       kCommandTimeoutMs));
        seedYear(year, exe, data, dir.path());
        if (!marker.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the marker file");
        marker.write(QStringList{year.schoolId, year.today.toString(Qt::ISODate),
                                 QString::number(year.children), QString::number(year.years)}
                         .join(u'\n')
                         .toUtf8());
        out << "seeded " << year.children << " children, " << year.years << " year(s) of " << year.events
            << " diary rows, bookings, staff clock records and the school's lists in "
            << clock.elapsed() / 1000.0 << " s\n"
            << Qt::flush;
    }
    marker.close();

    QProcess server;
    ServerLog log(server);
    server.start(exe, {u"serve"_s, u"--data"_s, data, u"--host"_s, u"127.0.0.1"_s, u"--port"_s, u"0"_s});
    if (!server.waitForReadyRead(120'000)) throw std::runtime_error("the server did not start");
    const auto match =
        QRegularExpression(u"http://127\\.0\\.0\\.1:(\\d+)"_s).match(QString::fromUtf8(server.readAll()));
    if (!match.hasMatch()) throw std::runtime_error("the server did not print its address");
    const QString baseUrl = u"http://127.0.0.1:"_s + match.captured(1);
    const QByteArray anonKey = runCommand(exe, {u"keys"_s, u"--data"_s, data}, kCommandTimeoutMs)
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
    year.adminId = adminId;

    // (a) all children of the school
    const QString childrenPath = u"/rest/v1/children?select=*&school_id=eq."_s + year.schoolId;
    std::vector<double> allChildren;
    for (int i = 0; i < 100; ++i) {
        clock.restart();
        const Reply reply = co_await client.send("GET", childrenPath);
        allChildren.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        expect(reply, 200, "children");
        if (i == 0 && QJsonDocument::fromJson(reply.body).array().size() != year.children)
            throw std::runtime_error("children: wrong row count");
    }

    // (b) one child's list as the child's page asks for it: school, child and the list's days (from the
    // first day of the previous month to a year ahead), newest first
    std::vector<double> diary;
    qsizetype diaryRows = 0;
    const QDate listFirst = QDate(year.today.year(), year.today.month(), 1).addMonths(-1);
    const QString listDays = u"&date=gte."_s + listFirst.toString(Qt::ISODate) + u"&date=lt."_s +
                             year.today.addYears(1).addDays(1).toString(Qt::ISODate);
    for (int i = 0; i < 200; ++i) {
        const QString path = u"/rest/v1/daily_events?select=*&school_id=eq."_s + year.schoolId +
                             u"&child_id=eq."_s + year.childIds.at((i * 37) % year.children) + listDays +
                             u"&order=date.desc"_s;
        clock.restart();
        const Reply reply = co_await client.send("GET", path);
        diary.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        expect(reply, 200, "diary");
        if (i == 0) diaryRows = QJsonDocument::fromJson(reply.body).array().size();
    }
    if (diaryRows == 0) throw std::runtime_error("diary: no rows");

    // (e) one application-wide refresh, request by request, then its total over several rounds
    const QList<AppRequest> refresh = refreshRequests(year, unbounded);
    struct Line {
        qsizetype bytes = 0, jsonBytes = 0;
        std::vector<double> serverMs, clientMs;
    };
    QList<Line> lines(refresh.size());
    std::vector<double> refreshServer, refreshClient;
    qsizetype refreshBytes = 0, refreshJsonBytes = 0;
    const int rounds = unbounded == Unbounded::all ? 2 : 10;
    for (int round = 0; round < rounds; ++round) {
        const qsizetype firstLine = log.lines();
        qsizetype bytes = 0, jsonBytes = 0;
        double clientMs = 0;
        for (qsizetype r = 0; r < refresh.size(); ++r) {
            clock.restart();
            const Reply reply =
                co_await client.send("GET", refresh.at(r).pathAndQuery, {}, {}, refresh.at(r).accept);
            const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            expect(reply, 200, qPrintable(refresh.at(r).name));
            jsonBytes += reply.body.size();
            clientMs += ms;
            lines[r].jsonBytes = reply.body.size();
            lines[r].clientMs.push_back(ms);
        }
        // What crossed the connection, learnt from the same requests sent again untimed with gzip asked
        // for by hand (the body then arrives as sent).
        for (qsizetype r = 0; r < refresh.size(); ++r) {
            const Reply sent =
                co_await client.send("GET", refresh.at(r).pathAndQuery, {}, {}, refresh.at(r).accept, "gzip");
            expect(sent, 200, qPrintable(refresh.at(r).name));
            bytes += sent.body.size();
            lines[r].bytes = sent.body.size();
        }
        const double serverMs = co_await log.millisSince(firstLine, refresh.size());
        co_await log.millisSince(firstLine + refresh.size(), refresh.size()); // the untimed sizes
        for (qsizetype r = 0; r < refresh.size(); ++r)
            lines[r].serverMs.push_back(log.at(firstLine + r));
        refreshServer.push_back(serverMs);
        refreshClient.push_back(clientMs);
        refreshBytes = bytes;
        refreshJsonBytes = jsonBytes;
    }

    // (c) one insert
    std::vector<double> inserts;
    for (int i = 0; i < 200; ++i) {
        const QJsonObject row{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                              {u"school_id"_s, year.schoolId},
                              {u"child_id"_s, year.childIds.at(i % year.children)},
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
    int failures = 0;
    const auto loop = [&](Client* c) -> QCoro::Task<> {
        for (int i = 0; i < kPerClient; ++i) {
            const Reply reply = co_await c->send("GET", childrenPath);
            if (reply.status != 200) ++failures;
        }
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
    out << "\none refresh"
        << (unbounded == Unbounded::all     ? " (lists without their windows)"
            : unbounded == Unbounded::lists ? " (the accumulating lists without their windows)"
                                            : "")
        << ", request by request (median of the rounds):\n";
    for (qsizetype r = 0; r < refresh.size(); ++r)
        out << "  " << refresh.at(r).name.leftJustified(34)
            << u"%1 bytes sent (%2 JSON)  server %3 ms  client %4 ms"_s.arg(lines.at(r).bytes, 9)
                   .arg(lines.at(r).jsonBytes, 9)
                   .arg(percentiles(lines.at(r).serverMs).p50, 8, 'f', 1)
                   .arg(percentiles(lines.at(r).clientMs).p50, 8, 'f', 1)
            << "\n";
    out << "\n";
    line(u"(a) all children of the school (%1 rows)"_s.arg(year.children), allChildren);
    line(u"(b) one child's list, school + child + days (%1 rows)"_s.arg(diaryRows), diary);
    line(u"(c) one insert"_s, inserts);
    line(u"(d) sign-in"_s, signIns);
    line(u"(e) one refresh, %1 requests: server time"_s.arg(refresh.size()), refreshServer);
    line(u"(e) one refresh: client time"_s, refreshClient);
    out << u"(e) one refresh: %1 bytes sent (%2 MB; %3 MB of JSON)"_s.arg(refreshBytes)
               .arg(double(refreshBytes) / 1e6, 0, 'f', 2)
               .arg(double(refreshJsonBytes) / 1e6, 0, 'f', 2)
        << "\n";
    out << u"(a) with %1 concurrent clients: %2 requests/s (%3 requests, %4 failed)"_s.arg(kClients)
               .arg(kClients * kPerClient / seconds, 0, 'f', 1)
               .arg(kClients * kPerClient)
               .arg(failures)
        << "\n"
        << Qt::flush;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {u"server"_s, u"pimbrook-server executable"_s, u"path"_s, QString::fromUtf8(PIMBROOK_SERVER_EXE)});
    parser.addOption({u"children"_s, u"children in the school"_s, u"n"_s, u"500"_s});
    parser.addOption({u"events"_s, u"diary rows over the year"_s, u"n"_s, u"1000000"_s});
    parser.addOption({u"data"_s, u"data folder kept and reused between runs"_s, u"dir"_s});
    parser.addOption({u"years"_s, u"years of data up to today"_s, u"n"_s, u"1"_s});
    parser.addOption({u"lists-unbounded"_s, u"the school's accumulating lists without their windows"_s});
    parser.addOption({u"unbounded"_s, u"the refresh's lists without their windows of days"_s});
    parser.process(app);

    int code = 0;
    auto run = [&]() -> QCoro::Task<> {
        try {
            YearOfData year;
            year.children = parser.value(u"children"_s).toInt();
            year.events = parser.value(u"events"_s).toInt();
            year.years = std::max(1, parser.value(u"years"_s).toInt());
            const Unbounded unbounded = parser.isSet(u"unbounded"_s)         ? Unbounded::all
                                        : parser.isSet(u"lists-unbounded"_s) ? Unbounded::lists
                                                                             : Unbounded::none;
            co_await benchmark(parser.value(u"server"_s), year, parser.value(u"data"_s), unbounded);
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
