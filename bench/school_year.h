/*
 * Generates one school's rows as JSON and loads them by running the server program's seed command
 * on files written to a folder. seedYear() first writes the classes, educators, parents and
 * children and fills YearOfData's id lists with them. It then writes the diary, lunch bookings and
 * staff clock records over 365 days per year ending today. Last it calls seedHistory(), which
 * reads those lists and so must come after them. Every row passes through one SeedWriter, which
 * buffers rows by table and writes and loads a file at 50,000 rows or on flush(). Every date is
 * counted from YearOfData::today.
 */
#pragma once

// One school with one or more years of data at a school's proportions (500 children, their parents, 50
// educators; each year 1,000,000 diary rows, lunch bookings and staff clock records, and the lists a
// school accumulates), written through the server's own `seed` command so that anyone can make it.
// Shared by the benchmarks that need a school of that size.

#include "bench_reply.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <stdexcept>

namespace benchschool {

using namespace Qt::StringLiterals;

// Ten minutes, the limit given to each seed run.
inline constexpr int kCommandTimeoutMs = 600'000;

// A year of one school, written as seed files of at most `chunk` rows each (one `seed` run apiece).
struct YearOfData {
    QString schoolId;
    // Author of every announcement; when it is empty the first educator is used instead.
    QString adminId;
    // Rows pick children and educators by index modulo these counts. Both counts must therefore be
    // at least 1, and the id lists must be filled to that length, as seedYear() does.
    int children = 500;
    // Multiplied by years into a 64-bit total in seedYear().
    int events = 1'000'000; // diary rows a year
    int years = 1;
    int educators = 50;
    // Filled by seedYear() as child-0000, child-0001 and so on; read by seedHistory().
    QStringList childIds;
    QStringList educatorIds;
    QStringList parentIds; // of the child of the same index
    // Taken when the object is made; every date written is counted from it.
    QDate today = QDate::currentDate();
};

class SeedWriter {
public:
    SeedWriter(QString folder, QString exe, QString data)
        : m_folder(std::move(folder))
        , m_exe(std::move(exe))
        , m_data(std::move(data)) {}

    // The count spans all tables, so a file holds at most 50,000 rows whatever their mix.
    void add(const QString& table, QJsonObject row) {
        m_rows[table].append(row);
        if (++m_count >= 50'000) flush();
    }
    void flush();

private:
    QString m_folder, m_exe, m_data;
    // Rows buffered per table. The QMap keeps the tables in name order in the file.
    QMap<QString, QJsonArray> m_rows;
    int m_count = 0;
    // Numbers the files and is never reset, so file names stay distinct within one writer.
    int m_files = 0;
};

inline void SeedWriter::flush() {
    // With nothing buffered, no file is written and seed does not run.
    if (m_count == 0) return;
    QJsonObject tables;
    // The file is one object with an array per table, such as {"children":[...],"profiles":[...]}.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        tables.insert(it.key(), it.value());
    QFile file(m_folder + u"/seed-%1.json"_s.arg(m_files++));
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write a seed file");
    file.write(QJsonDocument(tables).toJson(QJsonDocument::Compact));
    file.close();
    // Loads the file with the server program against the `data` folder, waiting up to
    // kCommandTimeoutMs.
    runCommand(m_exe, {u"seed"_s, u"--data"_s, m_data, file.fileName()}, kCommandTimeoutMs);
    // The file and the buffers are cleared only after the run, so the next file starts from zero
    // rows.
    file.remove();
    m_rows.clear();
    m_count = 0;
}

inline QString two(int n) {
    // Pads to two digits: 7 gives "07".
    return QString::number(n).rightJustified(2, u'0');
}

inline QString stamp(const QDate& day, int minutes) {
    // Minutes are counted from midnight and no time zone is written: 545 gives T09:05:00.
    return day.toString(Qt::ISODate) + u'T' + two(minutes / 60) + u':' + two(minutes % 60) + u":00"_s;
}

inline bool schoolDay(const QDate& day) {
    // Qt numbers Monday to Sunday as 1 to 7, so this accepts Monday to Friday.
    return day.dayOfWeek() <= 5;
}

inline QString uuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The first day of the school year the day falls in (1 September).
inline QDate schoolYearStart(const QDate& day) {
    // 10 March 2024 gives 1 September 2023; 1 September 2024 gives itself.
    return QDate(day.month() >= 9 ? day.year() : day.year() - 1, 9, 1);
}

// The lists a school accumulates, from `first` up to today (and what is already planned ahead), at a
// school's own proportions. Almost everything in the past is settled; a few items in a hundred are left
// open (a fee never paid, a note never confirmed, a session nobody marked, a request never answered).
inline void seedHistory(const YearOfData& year, SeedWriter& seed, const QDate& first) {
    const QString s = year.schoolId;
    const QDate today = year.today;
    // A numbered sentence, repeated four times and cut to `length` characters.
    const auto text = [](int n, int length) {
        return u"Comunicazione n. %1 della direzione alle famiglie: orari, uscite, materiale da portare e "
               "ricordi per la settimana. "_s.arg(n)
                   .repeated(4)
                   .left(length);
    };
    // Fees: one a month per child, issued on the 1st and due on the 5th, up to this month.
    int n = 0;
    // `month` is the 1st of each month from first's month through today's, so the current month is
    // included.
    for (QDate month(first.year(), first.month(), 1); month <= today; month = month.addMonths(1)) {
        const QDate due = month.addDays(4);
        for (int c = 0; c < year.children; ++c) {
            // A fee due more than 40 days ago is settled unless (c + n) is a multiple of 50. One
            // due 10 to 40 days ago is settled only when c % 3 is not 0, and newer fees are never
            // settled. n runs on across months, so the unpaid children change each month: c = 2
            // with n = 48 stays open.
            const bool settled =
                due < today.addDays(-40) ? (c + n) % 50 != 0 : due < today.addDays(-10) && c % 3;
            // One id per month and child, for example fee_202403_child-0007. Besides the settled
            // fees, one in 97 is marked paid by the parent while still unconfirmed.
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
    // Flushing here makes the next group start a fresh file.
    seed.flush();
    // Locker notes: six a child a year; those older than two weeks are confirmed but for one in fifty.
    const int days = int(first.daysTo(today)) + 1;
    const int notes = year.children * 6 * year.years;
    for (int i = 0; i < notes; ++i) {
        // Spreads the notes evenly over the days, with the product taken in 64 bits. With 3,000
        // notes over 365 days, i = 1500 falls on day 182.
        const QDate day = first.addDays(int(qint64(i) * days / notes));
        // Notes older than two weeks are all brought, and all resolved unless i % 50 is 0; newer
        // ones are brought one in three and none is resolved.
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
    // One announcement in ten is important and one in four is for parents only.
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
        // Every fourth document asks for a copy back.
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
            // Children whose index is a multiple of 10 never return it, which leaves nine in ten.
            if (c % 10 == 0) continue;
            // Each copy is returned 3 to 12 days after the document, at 20:00.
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
        // Weekends get no menu. The id carries the date, so there is one menu a day.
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
    // Every plan carries the same schedule, keyed "1" to "5".
    for (int d = 1; d <= 5; ++d)
        week.insert(QString::number(d), QJsonObject{{u"breakfast"_s, u"Latte"_s},
                                                    {u"firstCourse"_s, u"Risotto alla zucca"_s},
                                                    {u"secondCourse"_s, u"Polpette al sugo"_s},
                                                    {u"sideDish"_s, u"Piselli"_s},
                                                    {u"hasBread"_s, true},
                                                    {u"fruitOrDessert"_s, u"Banana"_s}});
    // Plans start on 1 September of first's school year and follow every six months, each valid
    // until the day before the next. A first in June 2023 gives plans from 2022-09-01, 2023-03-01,
    // 2023-09-01 and on up to today.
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
        // Every tenth child has one session a week, from first until four weeks after today.
        for (int c = 0; c < year.children; c += 10) {
            const bool past = week < today;
            // Future sessions stay scheduled. A past one stays scheduled when (c / 10 + day of
            // year) is a multiple of 20; otherwise it is present, or absent when c is also a
            // multiple of 7.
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
        // A request is answered when made more than a week ago and i is not a multiple of 30. Of
        // the answered ones, every fifth is rejected with a reason and the rest are confirmed for
        // five days later at 16:00.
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
    // Ratings cycle through 3, 4 and 5, and every other feedback has a comment.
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
        // Exceptions are spread over 60 days beyond the span, so some fall after today. With 365
        // days and 20 exceptions, i = 19 lands 403 days after first, which is 39 days after today.
        const QDate day = first.addDays(int(qint64(i) * (days + 60) / exceptions));
        // Every fourth exception spans four days, and two in three are closures.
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

// Run it once per YearOfData: it appends to the id lists rather than replacing them.
inline void seedYear(YearOfData& year, const QString& exe, const QString& data, const QString& folder) {
    SeedWriter seed(folder, exe, data);
    const QString s = year.schoolId;
    // Classes are class-0 to class-19; educators and children are spread over them by index.
    constexpr int kClasses = 20;
    for (int c = 0; c < kClasses; ++c)
        seed.add(u"school_classes"_s, {{u"id"_s, u"class-%1"_s.arg(c)},
                                       {u"school_id"_s, s},
                                       {u"name"_s, u"Sezione %1"_s.arg(c + 1)},
                                       {u"color"_s, 4280391411LL + c}});
    for (int e = 0; e < year.educators; ++e) {
        // Random ids, so each run writes new educator and parent ids, while class and child ids
        // repeat.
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
        // Zero-padded to four digits: child 7 is child-0007.
        const QString id = u"child-"_s + QString::number(i).rightJustified(4, u'0');
        year.childIds.append(id);
        year.parentIds.append(parent);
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
    // Classes and people are loaded before the diary rows that name them.
    seed.flush();

    // The diary: the same number of rows on each day up to today, spread over the children;
    // activities carry two photos. Rows weigh 500-850 bytes as JSON, like the school's own.
    static const char* const types[] = {"presence", "meal", "sleep", "activity", "bathroom"};
    static const char* const titles[] = {"Presenza", "Pranzo", "Nanna", "Attività", "Bagno"};
    const int days = 365 * year.years;
    // first is today minus (days - 1), so the span is exactly `days` days ending today; one year
    // starts 364 days back.
    const QDate first = year.today.addDays(1 - days);
    const qint64 events = qint64(year.events) * year.years;
    const QString mediaBase =
        u"http://127.0.0.1:54321/storage/v1/object/public/daily_events_media/activities/"_s + s;
    for (int i = 0; i < events; ++i) {
        // The kind changes every `children` rows and cycles through all five. With 500 children,
        // rows 0-499 are presences, 500-999 meals, and row 2500 starts over.
        const int kind = (i / year.children) % 5;
        // Spread evenly: a whole number of rows a day would pile the remainder onto today.
        const QDate day = first.addDays(int(qint64(i) * days / events));
        const QString id = u"ev_%1_%2"_s.arg(i).arg(year.childIds.at(i % year.children));
        // Times run from 08:00 to 16:59, at 8 * 60 + i % 540 minutes.
        const QString when = stamp(day, 8 * 60 + (i % 540));
        QJsonValue media;
        // Activities carry two photo assets; every other kind gets a null media_assets.
        if (kind == 3) {
            QJsonArray assets;
            for (int a = 0; a < 2; ++a)
                assets.append(QJsonObject{{u"url"_s, mediaBase + u'/' + id + u"_%1.jpg"_s.arg(a)},
                                          {u"media_type"_s, u"photo"_s},
                                          {u"created_at"_s, when}});
            media = assets;
        }
        // Descriptions are cut to 90-199 characters, and only meals carry a rating.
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
    // Runs from first until two school days after today are booked. Weekends are skipped before
    // counting, so when today is a Friday the two are the next Monday and Tuesday.
    for (QDate day = first; schoolDaysAhead < 2; day = day.addDays(1)) {
        if (!schoolDay(day)) continue;
        if (day > year.today) ++schoolDaysAhead;
        for (int c = 0; c < year.children; ++c) {
            // Skips a child when (c + day of month) is a multiple of 10: one child in ten, a
            // different set each day.
            if ((c + day.day()) % 10 == 0) continue;
            seed.add(u"lunch_bookings"_s,
                     {{u"id"_s, u"lb_%1"_s.arg(bookings++)},
                      {u"school_id"_s, s},
                      {u"child_id"_s, year.childIds.at(c)},
                      {u"date"_s, day.toString(Qt::ISODate)},
                      {u"booked_at"_s, stamp(day.addDays(-1), 18 * 60 + c % 60)},
                      {u"notes"_s, c % 9 == 0 ? QJsonValue(u"Senza glutine"_s) : QJsonValue()}});
        }
        // Clock records stop at today; only bookings reach ahead.
        if (day > year.today) continue;
        for (int e = 0; e < year.educators; ++e) {
            const QString base = u"att_%1_%2"_s.arg(day.toString(u"yyyyMMdd"_s)).arg(e);
            // By educator index, entries fall between 07:30 and 08:29 and exits between 16:00 and
            // 16:59.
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
    // The history covers the same span as the diary, starting at first.
    seedHistory(year, seed, first);
}

} // namespace benchschool
