/*
 * Checks how school calendar events and feedback are read from and written to JSON rows: missing
 * fields fall back to defaults, a field present in the wrong form fails naming its column, and
 * written rows read back the same. The row helper turns JSON text into an object, local builds a
 * date-time in the local zone, and failsOnColumn runs a call and checks that it fails on the given
 * column. The local zone is set once in initTestCase, before any test runs, so the dates and UTC
 * offsets the tests expect are fixed.
 */
#include "model_test_support.h"
#include "models/school_calendar_event.h"
#include "models/school_feedback.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace modeltest;

class CalendarRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useRomeTime(); }

    // An empty object reads as a closure dated at the moment of reading, which is why the date is
    // bracketed between two clock reads; the optional fields stay empty and the off-site flag
    // false.
    void lenientCalendarReader() {
        const QDateTime before = QDateTime::currentDateTime();
        const SchoolCalendarEvent bare = SchoolCalendarEvent::fromJson(QJsonObject());
        QCOMPARE(bare.type, CalendarEventType::closure);
        QVERIFY(bare.date >= before && bare.date <= QDateTime::currentDateTime());
        QVERIFY(!bare.endDate && !bare.startTime && !bare.endTime);
        QVERIFY(!bare.isOffsite);

        // A numeric id is read as text, and an end time of one part, "9", reads as no time rather
        // than failing, unlike "9:xx" among the unreadable rows.
        const SchoolCalendarEvent read = SchoolCalendarEvent::fromJson(row(R"({"id":7,"school_id":"s1",
            "date":"2025-12-23","end_date":"2025-12-25","type":"earlyDismissal","description":"Natale",
            "start_time":"09:30:00","end_time":"9","is_offsite":true})"));
        QCOMPARE(read.id, u"7"_s);
        QCOMPARE(read.date, local(2025, 12, 23));
        QCOMPARE(read.endDate, local(2025, 12, 25));
        QCOMPARE(read.startTime, QTime(9, 30));
        QVERIFY(!read.endTime);
        QVERIFY(read.isOffsite);
    }

    // Each row puts one column in a form the reader refuses: types are matched case-sensitively, a
    // day-first date fails, and the off-site flag must be a JSON boolean, not text.
    void unreadableCalendarRows_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("column");
        QTest::newRow("unknown type") << QByteArray(R"({"type":"holiday"})") << u"type"_s;
        QTest::newRow("type in other case") << QByteArray(R"({"type":"Closure"})") << u"type"_s;
        QTest::newRow("date unparsable") << QByteArray(R"({"date":"23/12/2025"})") << u"date"_s;
        QTest::newRow("end date unparsable") << QByteArray(R"({"end_date":"natale"})") << u"end_date"_s;
        QTest::newRow("time part not a number") << QByteArray(R"({"start_time":"9:xx"})") << u"start_time"_s;
        QTest::newRow("offsite not a flag") << QByteArray(R"({"is_offsite":"true"})") << u"is_offsite"_s;
    }
    void unreadableCalendarRows() {
        QFETCH(QByteArray, json);
        QFETCH(QString, column);
        QVERIFY(failsOnColumn([&] { SchoolCalendarEvent::fromJson(row(json)); }, column));
    }

    void calendarRowRoundTrip() {
        const QJsonObject range =
            row(R"({"id":"cal_1","school_id":"s1","date":"2025-12-23","end_date":"2025-12-25",
            "type":"closure","description":"Natale","start_time":null,"end_time":null,"is_offsite":false})");
        QCOMPARE(SchoolCalendarEvent::fromJson(range).toJson(), range);

        // A date with a time is written as the day alone, times as HH:MM without seconds, an empty
        // id and school as empty strings and a missing end as null.
        SchoolCalendarEvent single;
        single.date = local(2025, 5, 20, 17, 45);
        single.type = CalendarEventType::specialEvent;
        single.startTime = QTime(9, 5);
        single.endTime = QTime(12, 0);
        const QJsonObject written = single.toJson();
        QCOMPARE(written,
                 row(R"({"id":"","school_id":"","date":"2025-05-20","end_date":null,"type":"specialEvent",
            "description":"","start_time":"09:05","end_time":"12:00","is_offsite":false})"));
        const SchoolCalendarEvent back = SchoolCalendarEvent::fromJson(written);
        QVERIFY(!back.endDate);
        QCOMPARE(back.startTime, QTime(9, 5));
        // The new id is "cal_" followed by the number given.
        QCOMPARE(SchoolCalendarEvent::newId(1741165200000), u"cal_1741165200000"_s);
    }

    // created_at carries a fraction and a UTC offset; it reads as 11:00:00.500 local, one hour
    // ahead in early March, and toJson leaves it out, while a null comment is written back as
    // null.
    void feedbackRows() {
        const QJsonObject stored =
            row(R"({"id":"f1","created_at":"2025-03-05T10:00:00.5+00:00","school_id":"s1",
            "user_id":"u1","user_name":"Anna Neri","user_role":"GENITORE","rating":5,"comment":null})");
        const SchoolFeedback feedback = SchoolFeedback::fromJson(stored);
        QCOMPARE(feedback.createdAt, local(2025, 3, 5, 11, 0, 0, 500));
        QJsonObject expected = stored;
        expected.remove(u"created_at"_s);
        QCOMPARE(feedback.toJson(), expected);

        // With the id cleared, toJson drops the id key altogether instead of writing an empty
        // string.
        SchoolFeedback fresh = feedback;
        fresh.id.clear();
        fresh.comment = u"Ottimo"_s;
        const QJsonObject inserted = fresh.toJson();
        QVERIFY(!inserted.contains(u"id"_s) && !inserted.contains(u"created_at"_s));
        QCOMPARE(inserted.value(u"comment"_s).toString(), u"Ottimo"_s);

        // Only parent maps to GENITORE; admin and delegate both give EDUCATORE.
        QCOMPARE(SchoolFeedback::roleText(UserRole::parent), u"GENITORE"_s);
        QCOMPARE(SchoolFeedback::roleText(UserRole::admin), u"EDUCATORE"_s);
        QCOMPARE(SchoolFeedback::roleText(UserRole::delegate), u"EDUCATORE"_s);
    }

    // Each row starts from a readable row and changes one column: the rating must be a whole JSON
    // number, user_name and created_at must be present, and a comment, when given, must be text.
    void unreadableFeedback_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("rating a fraction") << u"rating"_s << QJsonValue(4.5);
        QTest::newRow("rating as text") << u"rating"_s << QJsonValue(u"5"_s);
        QTest::newRow("no user name") << u"user_name"_s << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("created_at missing") << u"created_at"_s << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("comment a number") << u"comment"_s << QJsonValue(1);
    }
    void unreadableFeedback() {
        QFETCH(QString, column);
        QFETCH(QJsonValue, value);
        QJsonObject feedback = row(R"({"id":"f1","created_at":"2025-03-05T10:00:00+00:00","school_id":"s1",
            "user_id":"u1","user_name":"Anna","user_role":"EDUCATORE","rating":3})");
        // An undefined value means the column is removed rather than set.
        if (value.isUndefined())
            feedback.remove(column);
        else
            feedback.insert(column, value);
        QVERIFY(failsOnColumn([&] { SchoolFeedback::fromJson(feedback); }, column));
    }
};

PIMBROOK_TEST_CLASS(CalendarRecordsTest)
#include "test_calendar_records.moc"
