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

namespace {

constexpr int kCommandTimeoutMs = 600'000;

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

// A year of one school, written as seed files of at most `chunk` rows each (one `seed` run apiece).
struct YearOfData {
    QString schoolId;
    QString adminId;
    int children = 500;
    int events = 1'000'000; // diary rows a year
    int years = 1;
    int educators = 50;
    QStringList childIds;
    QStringList educatorIds;
    QDate today = QDate::currentDate();
};

class SeedWriter {
public:
    SeedWriter(QString folder, QString exe, QString data)
        : m_folder(std::move(folder))
        , m_exe(std::move(exe))
        , m_data(std::move(data)) {}

    void add(const QString& table, QJsonObject row) {
        m_rows[table].append(row);
        if (++m_count >= 50'000) flush();
    }
    void flush();

private:
    QString m_folder, m_exe, m_data;
    QMap<QString, QJsonArray> m_rows;
    int m_count = 0;
    int m_files = 0;
};

void SeedWriter::flush() {
    if (m_count == 0) return;
    QJsonObject tables;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        tables.insert(it.key(), it.value());
    QFile file(m_folder + u"/seed-%1.json"_s.arg(m_files++));
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write a seed file");
    file.write(QJsonDocument(tables).toJson(QJsonDocument::Compact));
    file.close();
    runCommand(m_exe, {u"seed"_s, u"--data"_s, m_data, file.fileName()}, kCommandTimeoutMs);
    file.remove();
    m_rows.clear();
    m_count = 0;
}

QString two(int n) {
    return QString::number(n).rightJustified(2, u'0');
}

QString stamp(const QDate& day, int minutes) {
    return day.toString(Qt::ISODate) + u'T' + two(minutes / 60) + u':' + two(minutes % 60) + u":00"_s;
}

bool schoolDay(const QDate& day) {
    return day.dayOfWeek() <= 5;
}

QString uuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The first day of the school year the day falls in (1 September).
QDate schoolYearStart(const QDate& day) {
    return QDate(day.month() >= 9 ? day.year() : day.year() - 1, 9, 1);
}

// The lists a school accumulates, from `first` up to today (and what is already planned ahead), at a
// school's own proportions. Almost everything in the past is settled; a few items in a hundred are left
// open (a fee never paid, a note never confirmed, a session nobody marked, a request never answered).
void seedHistory(const YearOfData& year, SeedWriter& seed, const QDate& first) {
    const QString s = year.schoolId;
    const QDate today = year.today;
    const auto text = [](int n, int length) {
        return u"Comunicazione n. %1 della direzione alle famiglie: orari, uscite, materiale da portare e "
               "ricordi per la settimana. "_s.arg(n)
                   .repeated(4)
                   .left(length);
    };
    // Fees: one a month per child, issued on the 1st and due on the 5th, up to this month.
    int n = 0;
    for (QDate month(first.year(), first.month(), 1); month <= today; month = month.addMonths(1)) {
        const QDate due = month.addDays(4);
        for (int c = 0; c < year.children; ++c) {
            const bool settled =
                due < today.addDays(-40) ? (c + n) % 50 != 0 : due < today.addDays(-10) && c % 3;
            seed.add(u"school_fees"_s,
                     {{u"id"_s, u"fee_%1_%2"_s.arg(month.toString(u"yyyyMM"_s), year.childIds.at(c))},
                      {u"school_id"_s, s},
                      {u"child_id"_s, year.childIds.at(c)},
                      {u"description"_s, u"Retta di "_s + month.toString(u"MM/yyyy"_s)},
                      {u"amount"_s, 270 + (c % 3) * 25},
                      {u"due_date"_s, stamp(due, 0)},
                      {u"iban"_s, u"IT60X0542811101000000123456"_s},
                      {u"is_paid_by_parent"_s, settled || (c + n) % 97 == 0},
                      {u"is_confirmed_by_admin"_s, settled},
                      {u"receipt_path"_s,
                       settled ? QJsonValue(u"https://bench.it/inv/%1.pdf"_s.arg(n)) : QJsonValue()}});
            ++n;
        }
    }
    seed.flush();
    // Locker notes: six a child a year; those older than two weeks are confirmed but for one in fifty.
    const int days = int(first.daysTo(today)) + 1;
    const int notes = year.children * 6 * year.years;
    for (int i = 0; i < notes; ++i) {
        const QDate day = first.addDays(int(qint64(i) * days / notes));
        const bool old = day < today.addDays(-14);
        seed.add(u"locker_notes"_s,
                 {{u"id"_s, u"lock_%1"_s.arg(i)},
                  {u"school_id"_s, s},
                  {u"child_id"_s, year.childIds.at((i * 7) % year.children)},
                  {u"educator_id"_s, year.educatorIds.at(i % year.educators)},
                  {u"note"_s, i % 2 ? u"Pannolini taglia 4"_s : u"Cambio completo e calzini"_s},
                  {u"date_added"_s, stamp(day, 9 * 60 + i % 300)},
                  {u"is_brought_by_parent"_s, old || i % 3 == 0},
                  {u"is_resolved"_s, old && i % 50 != 0}});
    }
    // The board: 150 announcements and 40 documents a year; one document in four asks for a copy back,
    // which nine families in ten return.
    const int announcements = 150 * year.years;
    for (int i = 0; i < announcements; ++i)
        seed.add(u"announcements"_s,
                 {{u"id"_s, u"ann_%1"_s.arg(i)},
                  {u"school_id"_s, s},
                  {u"author_id"_s, year.adminId.isEmpty() ? year.educatorIds.first() : year.adminId},
                  {u"title"_s, u"Avviso numero %1"_s.arg(i)},
                  {u"content"_s, text(i, 300 + i % 500)},
                  {u"date"_s, stamp(first.addDays(int(qint64(i) * days / announcements)), 8 * 60)},
                  {u"is_important"_s, i % 10 == 0},
                  {u"target_audience"_s, i % 4 ? u"all"_s : u"parents"_s}});
    const int documents = 40 * year.years;
    for (int i = 0; i < documents; ++i) {
        const QDate day = first.addDays(int(qint64(i) * days / documents));
        const QString id = u"doc_%1"_s.arg(i);
        const bool asks = i % 4 == 0;
        seed.add(
            u"school_documents"_s,
            {{u"id"_s, id},
             {u"school_id"_s, s},
             {u"title"_s, u"Modulo %1"_s.arg(i)},
             {u"file_type"_s, u"pdf"_s},
             {u"url"_s,
              u"http://127.0.0.1:54321/storage/v1/object/public/school_documents/%1/%2.pdf"_s.arg(s, id)},
             {u"upload_date"_s, stamp(day, 10 * 60)},
             {u"requires_submission"_s, asks},
             {u"author_id"_s, year.educatorIds.at(i % year.educators)}});
        if (!asks) continue;
        for (int c = 0; c < year.children; ++c) {
            if (c % 10 == 0) continue;
            seed.add(u"document_submissions"_s,
                     {{u"id"_s, u"sub_%1_%2"_s.arg(i).arg(c)},
                      {u"document_id"_s, id},
                      {u"parent_id"_s, u"parent_%1"_s.arg(c)},
                      {u"parent_name"_s, u"Genitore Rossi %1"_s.arg(c)},
                      {u"child_name"_s, u"Bimbo %1 Rossi"_s.arg(c)},
                      {u"file_url"_s,
                       u"http://127.0.0.1:54321/storage/v1/object/public/document_submissions/%1/%2_%3.pdf"_s
                           .arg(s, id)
                           .arg(c)},
                      {u"submission_date"_s, stamp(day.addDays(3 + c % 10), 20 * 60)}});
        }
    }
    seed.flush();
    // Canteen: a menu on every school day up to a month ahead, a menu plan for each half year.
    for (QDate day = first; day <= today.addDays(30); day = day.addDays(1)) {
        if (!schoolDay(day)) continue;
        seed.add(u"canteen_menus"_s, {{u"id"_s, u"menu_"_s + day.toString(u"yyyyMMdd"_s)},
                                      {u"school_id"_s, s},
                                      {u"date"_s, day.toString(Qt::ISODate)},
                                      {u"breakfast"_s, u"Latte e biscotti"_s},
                                      {u"first_course"_s, u"Pasta al pomodoro"_s},
                                      {u"second_course"_s, u"Frittata di verdure"_s},
                                      {u"side_dish"_s, u"Carote julienne"_s},
                                      {u"has_bread"_s, true},
                                      {u"fruit_or_dessert"_s, u"Mela"_s}});
    }
    QJsonObject week;
    for (int d = 1; d <= 5; ++d)
        week.insert(QString::number(d), QJsonObject{{u"breakfast"_s, u"Latte"_s},
                                                    {u"firstCourse"_s, u"Risotto alla zucca"_s},
                                                    {u"secondCourse"_s, u"Polpette al sugo"_s},
                                                    {u"sideDish"_s, u"Piselli"_s},
                                                    {u"hasBread"_s, true},
                                                    {u"fruitOrDessert"_s, u"Banana"_s}});
    for (QDate from = schoolYearStart(first); from <= today; from = from.addMonths(6))
        seed.add(u"canteen_menu_plans"_s,
                 {{u"id"_s, uuid()},
                  {u"school_id"_s, s},
                  {u"valid_from"_s, from.toString(Qt::ISODate)},
                  {u"valid_until"_s, from.addMonths(6).addDays(-1).toString(Qt::ISODate)},
                  {u"weekly_schedule"_s, week}});
    // Therapy: one child in ten has a session every week, the coming month included; past ones are marked
    // but for one in twenty.
    for (QDate week = first; week <= today.addDays(28); week = week.addDays(7)) {
        for (int c = 0; c < year.children; c += 10) {
            const bool past = week < today;
            seed.add(u"therapy_appointments"_s, {{u"id"_s, uuid()},
                                                 {u"school_id"_s, s},
                                                 {u"child_id"_s, year.childIds.at(c)},
                                                 {u"child_name"_s, u"Bimbo %1 Rossi"_s.arg(c)},
                                                 {u"scheduled_date_time"_s, stamp(week, 10 * 60 + c % 300)},
                                                 {u"status"_s, !past || (c / 10 + week.dayOfYear()) % 20 == 0
                                                                   ? u"scheduled"_s
                                                                   : (c % 7 ? u"present"_s : u"absent"_s)},
                                                 {u"notes"_s, u"Logopedia"_s}});
        }
    }
    // Meetings: two requests a family a year, answered but for one in thirty of the older ones; feedback:
    // one a family a year; the calendar: twenty exceptions a year.
    const int meetings = year.children * 2 * year.years;
    for (int i = 0; i < meetings; ++i) {
        const QDate made = first.addDays(int(qint64(i) * days / meetings));
        const bool answered = made < today.addDays(-7) && i % 30 != 0;
        const QString status = !answered ? u"pending"_s : i % 5 == 0 ? u"rejected"_s : u"confirmed"_s;
        seed.add(u"appointment_requests"_s,
                 {{u"id"_s, uuid()},
                  {u"school_id"_s, s},
                  {u"parent_id"_s, u"parent_%1"_s.arg(i % year.children)},
                  {u"parent_name"_s, u"Genitore Rossi %1"_s.arg(i % year.children)},
                  {u"child_name"_s, u"Bimbo %1 Rossi"_s.arg(i % year.children)},
                  {u"educator_id"_s, year.educatorIds.at(i % year.educators)},
                  {u"educator_name"_s, u"Educatrice Numero %1"_s.arg(i % year.educators)},
                  {u"note"_s, u"Vorrei parlare dell'inserimento e dei progressi di questo mese."_s},
                  {u"status"_s, status},
                  {u"scheduled_date_time"_s,
                   status == u"confirmed"_s ? QJsonValue(stamp(made.addDays(5), 16 * 60)) : QJsonValue()},
                  {u"created_at"_s, stamp(made, 9 * 60) + u"Z"_s},
                  {u"cancellation_reason"_s,
                   status == u"rejected"_s ? QJsonValue(u"Agenda piena"_s) : QJsonValue()}});
    }
    const int feedbacks = year.children * year.years;
    for (int i = 0; i < feedbacks; ++i)
        seed.add(
            u"school_feedbacks"_s,
            {{u"id"_s, uuid()},
             {u"school_id"_s, s},
             {u"user_id"_s, u"parent_%1"_s.arg(i % year.children)},
             {u"user_name"_s, u"Genitore Rossi %1"_s.arg(i % year.children)},
             {u"user_role"_s, u"GENITORE"_s},
             {u"rating"_s, 3 + i % 3},
             {u"comment"_s,
              i % 2 ? QJsonValue(u"Personale attento e disponibile, grazie di tutto."_s) : QJsonValue()},
             {u"created_at"_s, stamp(first.addDays(int(qint64(i) * days / feedbacks)), 21 * 60) + u"Z"_s}});
    const int exceptions = 20 * year.years;
    for (int i = 0; i < exceptions; ++i) {
        const QDate day = first.addDays(int(qint64(i) * (days + 60) / exceptions));
        seed.add(u"school_calendar"_s,
                 {{u"id"_s, u"cal_%1"_s.arg(i)},
                  {u"school_id"_s, s},
                  {u"date"_s, day.toString(Qt::ISODate)},
                  {u"end_date"_s, i % 4 ? QJsonValue() : QJsonValue(day.addDays(3).toString(Qt::ISODate))},
                  {u"type"_s, i % 3 ? u"closure"_s : u"earlyDismissal"_s},
                  {u"description"_s, u"Chiusura per festività"_s},
                  {u"is_offsite"_s, false}});
    }
    seed.flush();
}

void seedYear(YearOfData& year, const QString& exe, const QString& data, const QString& folder) {
    SeedWriter seed(folder, exe, data);
    const QString s = year.schoolId;
    constexpr int kClasses = 20;
    for (int c = 0; c < kClasses; ++c)
        seed.add(u"school_classes"_s, {{u"id"_s, u"class-%1"_s.arg(c)},
                                       {u"school_id"_s, s},
                                       {u"name"_s, u"Sezione %1"_s.arg(c + 1)},
                                       {u"color"_s, 4280391411LL + c}});
    for (int e = 0; e < year.educators; ++e) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        year.educatorIds.append(id);
        seed.add(u"profiles"_s, {{u"id"_s, id},
                                 {u"school_id"_s, s},
                                 {u"first_name"_s, u"Educatrice"_s},
                                 {u"last_name"_s, u"Numero %1"_s.arg(e)},
                                 {u"email"_s, u"educatrice%1@bench.it"_s.arg(e)},
                                 {u"role"_s, u"EDUCATOR"_s},
                                 {u"is_approved"_s, true}});
        seed.add(u"educator_classes"_s,
                 {{u"educator_id"_s, id}, {u"class_id"_s, u"class-%1"_s.arg(e % kClasses)}});
    }
    for (int i = 0; i < year.children; ++i) {
        const QString parent = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString id = u"child-"_s + QString::number(i).rightJustified(4, u'0');
        year.childIds.append(id);
        seed.add(u"profiles"_s, {{u"id"_s, parent},
                                 {u"school_id"_s, s},
                                 {u"first_name"_s, u"Genitore"_s},
                                 {u"last_name"_s, u"Rossi %1"_s.arg(i)},
                                 {u"email"_s, u"genitore%1@bench.it"_s.arg(i)},
                                 {u"role"_s, u"PARENT"_s},
                                 {u"is_approved"_s, true},
                                 {u"phone_number"_s, u"+39 333 %1"_s.arg(1000000 + i)}});
        seed.add(u"children"_s,
                 {{u"id"_s, id},
                  {u"school_id"_s, s},
                  {u"parent_id"_s, parent},
                  {u"first_name"_s, u"Bimbo %1"_s.arg(i)},
                  {u"last_name"_s, u"Rossi"_s},
                  {u"assigned_class_id"_s, u"class-%1"_s.arg(i % kClasses)},
                  {u"allergies_and_notes"_s, i % 7 == 0 ? QJsonValue(u"Nessun latticino"_s) : QJsonValue()},
                  {u"date_of_birth"_s, u"2021-05-"_s + two(1 + i % 28)}});
    }
    seed.flush();

    // The diary: the same number of rows on each day up to today, spread over the children;
    // activities carry two photos. Rows weigh 500-850 bytes as JSON, like the school's own.
    static const char* const types[] = {"presence", "meal", "sleep", "activity", "bathroom"};
    static const char* const titles[] = {"Presenza", "Pranzo", "Nanna", "Attività", "Bagno"};
    const int days = 365 * year.years;
    const QDate first = year.today.addDays(1 - days);
    const qint64 events = qint64(year.events) * year.years;
    const QString mediaBase =
        u"http://127.0.0.1:54321/storage/v1/object/public/daily_events_media/activities/"_s + s;
    for (int i = 0; i < events; ++i) {
        const int kind = (i / year.children) % 5;
        // Spread evenly: a whole number of rows a day would pile the remainder onto today.
        const QDate day = first.addDays(int(qint64(i) * days / events));
        const QString id = u"ev_%1_%2"_s.arg(i).arg(year.childIds.at(i % year.children));
        const QString when = stamp(day, 8 * 60 + (i % 540));
        QJsonValue media;
        if (kind == 3) {
            QJsonArray assets;
            for (int a = 0; a < 2; ++a)
                assets.append(QJsonObject{{u"url"_s, mediaBase + u'/' + id + u"_%1.jpg"_s.arg(a)},
                                          {u"media_type"_s, u"photo"_s},
                                          {u"created_at"_s, when}});
            media = assets;
        }
        seed.add(u"daily_events"_s,
                 {{u"id"_s, id},
                  {u"school_id"_s, s},
                  {u"child_id"_s, year.childIds.at(i % year.children)},
                  {u"title"_s, QString::fromUtf8(titles[kind])},
                  {u"description"_s, u"Giornata serena: ha giocato con i compagni, ha mangiato quasi tutto e "
                                     "ha riposato dopo pranzo. Nota n. %1 della sezione."_s.arg(i)
                                         .left(90 + i % 110)},
                  {u"author_id"_s, year.educatorIds.at(i % year.educators)},
                  {u"type"_s, QString::fromLatin1(types[kind])},
                  {u"date"_s, when},
                  {u"rating"_s, kind == 1 ? QJsonValue(1 + i % 3) : QJsonValue()},
                  {u"media_assets"_s, media}});
    }
    // Absences the parents scheduled for the coming weeks.
    for (int i = 0; i < year.children; i += 5)
        seed.add(u"daily_events"_s,
                 {{u"id"_s, u"ev_planned_%1"_s.arg(i)},
                  {u"school_id"_s, s},
                  {u"child_id"_s, year.childIds.at(i)},
                  {u"title"_s, u"Assenza Programmata"_s},
                  {u"description"_s, u"Il genitore ha programmato un assenza per intera giornata."_s},
                  {u"author_id"_s, u"parent"_s},
                  {u"type"_s, u"absence"_s},
                  {u"date"_s, stamp(year.today.addDays(1 + i % 30), 0)},
                  {u"rating"_s, QJsonValue()},
                  {u"media_assets"_s, QJsonValue()}});
    seed.flush();

    // Lunch: nine children in ten booked on every school day of the year, and for the next two school
    // days already. Staff: each educator clocks in and out on every school day.
    int bookings = 0;
    int schoolDaysAhead = 0;
    for (QDate day = first; schoolDaysAhead < 2; day = day.addDays(1)) {
        if (!schoolDay(day)) continue;
        if (day > year.today) ++schoolDaysAhead;
        for (int c = 0; c < year.children; ++c) {
            if ((c + day.day()) % 10 == 0) continue;
            seed.add(u"lunch_bookings"_s,
                     {{u"id"_s, u"lb_%1"_s.arg(bookings++)},
                      {u"school_id"_s, s},
                      {u"child_id"_s, year.childIds.at(c)},
                      {u"date"_s, day.toString(Qt::ISODate)},
                      {u"booked_at"_s, stamp(day.addDays(-1), 18 * 60 + c % 60)},
                      {u"notes"_s, c % 9 == 0 ? QJsonValue(u"Senza glutine"_s) : QJsonValue()}});
        }
        if (day > year.today) continue;
        for (int e = 0; e < year.educators; ++e) {
            const QString base = u"att_%1_%2"_s.arg(day.toString(u"yyyyMMdd"_s)).arg(e);
            seed.add(u"educator_attendance"_s, {{u"id"_s, base + u"_in"_s},
                                                {u"school_id"_s, s},
                                                {u"educator_id"_s, year.educatorIds.at(e)},
                                                {u"timestamp"_s, stamp(day, 7 * 60 + 30 + e % 60)},
                                                {u"type"_s, u"entry"_s}});
            seed.add(u"educator_attendance"_s, {{u"id"_s, base + u"_out"_s},
                                                {u"school_id"_s, s},
                                                {u"educator_id"_s, year.educatorIds.at(e)},
                                                {u"timestamp"_s, stamp(day, 16 * 60 + e % 60)},
                                                {u"type"_s, u"exit"_s}});
        }
    }
    seed.flush();
    seedHistory(year, seed, first);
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
