/*
 * Checks the shared reading and writing helpers the models use: parseIsoDateTime, the local text
 * writers, localMoment, and the typed column readers of JsonReader. Date-time text may use T or a
 * blank, may leave out seconds or the fraction, and may end in Z or a numeric offset. Each result
 * comes back as local time in the zone set in initTestCase, so UTC 08:00 reads as 09:00 in January
 * and 10:00 in July. Written text is local wall-clock time with milliseconds and no offset, and
 * the tests require it to read back as the same moment. The reader tests map each kind of read to
 * its text result or, when ReadError is thrown, to an exclamation mark followed by the failing
 * column.
 */
#include "model_test_support.h"
#include "models/iso_date_time.h"
#include "models/json_reader.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace modeltest;

class JsonReadingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useRomeTime(); }

    // Each row pairs an input text with the expected local moment. Only the date and the time are
    // compared.
    void parsesDateTimes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");

        QTest::newRow("local with T") << u"2025-03-05T14:30:00"_s << local(2025, 3, 5, 14, 30);
        QTest::newRow("blank separator") << u"2025-03-05 14:30:00"_s << local(2025, 3, 5, 14, 30);
        QTest::newRow("milliseconds") << u"2025-03-05T14:30:00.123"_s << local(2025, 3, 5, 14, 30, 0, 123);
        // Digits past the third are cut, not rounded, so .123456 keeps 123 ms, and the single
        // digit .5 means 500 ms.
        QTest::newRow("microseconds keep milliseconds")
            << u"2025-03-05T14:30:00.123456"_s << local(2025, 3, 5, 14, 30, 0, 123);
        QTest::newRow("one fraction digit")
            << u"2025-03-05T14:30:00.5"_s << local(2025, 3, 5, 14, 30, 0, 500);
        QTest::newRow("no seconds") << u"2025-03-05T14:30"_s << local(2025, 3, 5, 14, 30);
        // A date without a time reads as local midnight.
        QTest::newRow("date only is local midnight") << u"2025-03-05"_s << local(2025, 3, 5);
        QTest::newRow("Z in winter") << u"2025-01-10T08:00:00Z"_s << local(2025, 1, 10, 9, 0);
        QTest::newRow("Z in summer") << u"2025-07-10T08:00:00Z"_s << local(2025, 7, 10, 10, 0);
        // An offset of hours alone, such as +00, is accepted.
        QTest::newRow("+00") << u"2025-01-10T08:00:00+00"_s << local(2025, 1, 10, 9, 0);
        QTest::newRow("+00:00 with micros")
            << u"2025-01-10T08:00:00.250000+00:00"_s << local(2025, 1, 10, 9, 0, 0, 250);
        // +0530 means 08:00 is 02:30 UTC, which is 03:30 in the January zone.
        QTest::newRow("+0530") << u"2025-01-10T08:00:00+0530"_s << local(2025, 1, 10, 3, 30);
        // -03:00 means 08:00 is 11:00 UTC, which is 12:00 local.
        QTest::newRow("negative offset") << u"2025-01-10T08:00:00-03:00"_s << local(2025, 1, 10, 12, 0);
        // Conversion can change the date: 23:30 UTC on 10 January is 00:30 local on the 11th.
        QTest::newRow("offset crosses midnight") << u"2025-01-10T23:30:00Z"_s << local(2025, 1, 11, 0, 30);
        // 02:30 does not exist locally on the spring-change day, so it moves forward one hour to
        // 03:30.
        QTest::newRow("time skipped by the spring change")
            << u"2025-03-30T02:30:00"_s << local(2025, 3, 30, 3, 30);
        QTest::newRow("blank separator with offset")
            << u"2025-01-10 08:00:00+00"_s << local(2025, 1, 10, 9, 0);
    }
    void parsesDateTimes() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = models::parseIsoDateTime(text);
        QVERIFY(parsed.has_value());
        // The result must be in Qt::LocalTime, not kept at the offset it was written with.
        QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
        QCOMPARE(parsed->date(), expected.date());
        QCOMPARE(parsed->time(), expected.time());
    }

    // Both clock-change days in Rome: every (day, time) is a valid moment that travels as a full text; a
    // time inside the spring gap lands as far past it as it lay inside it.
    void momentsOfDayAndTime_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("localText");
        QTest::addColumn<QString>("utcText");
        // A row: its name, the day and the time, and the moment they make as local and as UTC text.
        const auto add = [](const char* name, QDate day, QTime time, const QString& local,
                            const QString& utc) { QTest::newRow(name) << day << time << local << utc; };
        const QDate spring(2026, 3, 29);
        const QDate autumn(2026, 10, 25);
        add("spring, just before the gap", spring, QTime(1, 59), u"2026-03-29T01:59"_s,
            u"2026-03-29T00:59"_s);
        // From 02:00 the wall clock jumps to 03:00, so 02:00 and 03:00 both give the same moment,
        // 01:00 UTC.
        add("spring, gap opens", spring, QTime(2, 0), u"2026-03-29T03:00"_s, u"2026-03-29T01:00"_s);
        add("spring, inside the gap", spring, QTime(2, 30), u"2026-03-29T03:30"_s, u"2026-03-29T01:30"_s);
        add("spring, end of the gap", spring, QTime(2, 59), u"2026-03-29T03:59"_s, u"2026-03-29T01:59"_s);
        add("spring, after the gap", spring, QTime(3, 0), u"2026-03-29T03:00"_s, u"2026-03-29T01:00"_s);
        add("spring, lunch", spring, QTime(12, 0), u"2026-03-29T12:00"_s, u"2026-03-29T10:00"_s);
        // Midnight before the spring change is still one hour ahead of UTC, so in UTC it falls on
        // the previous day.
        add("spring, midnight", spring, QTime(0, 0), u"2026-03-29T00:00"_s, u"2026-03-28T23:00"_s);
        // Midnight on the autumn day is still two hours ahead of UTC.
        add("autumn, midnight", autumn, QTime(0, 0), u"2026-10-25T00:00"_s, u"2026-10-24T22:00"_s);
        // 02:30 happens twice on the autumn day. The expected 00:30 UTC is the earlier occurrence,
        // still two hours ahead.
        add("autumn, repeated hour", autumn, QTime(2, 30), u"2026-10-25T02:30"_s, u"2026-10-25T00:30"_s);
        add("autumn, after the change", autumn, QTime(3, 0), u"2026-10-25T03:00"_s, u"2026-10-25T02:00"_s);
        add("autumn, lunch", autumn, QTime(12, 0), u"2026-10-25T12:00"_s, u"2026-10-25T11:00"_s);
    }
    void momentsOfDayAndTime() {
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        QFETCH(QString, localText);
        QFETCH(QString, utcText);
        const QDateTime moment = models::localMoment(day, time);
        QVERIFY(moment.isValid());
        QCOMPARE(moment.toString(u"yyyy-MM-dd'T'HH:mm"_s), localText);
        QCOMPARE(moment.toUTC().toString(u"yyyy-MM-dd'T'HH:mm"_s), utcText);
        // toIsoLocalText extends the minute text with :00.000 for the seconds and milliseconds.
        QCOMPARE(models::toIsoLocalText(moment), localText + u":00.000"_s);
        // What travels reads back as the same moment.
        QCOMPARE(models::parseIsoDateTime(models::toIsoLocalText(moment)), std::optional(moment));
    }

    // Each text must give nullopt. The cases are a wrong layout, out-of-range fields such as 31
    // February or hour 25, trailing words, and a time with no date.
    void rejectsOtherText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("word") << u"ieri"_s;
        QTest::newRow("italian date") << u"05/03/2025"_s;
        QTest::newRow("month 13") << u"2025-13-05"_s;
        QTest::newRow("31 February") << u"2025-02-31T10:00:00"_s;
        QTest::newRow("hour 25") << u"2025-03-05T25:00:00"_s;
        QTest::newRow("trailing text") << u"2025-03-05T10:00:00 circa"_s;
        QTest::newRow("time alone") << u"10:00:00"_s;
    }
    void rejectsOtherText() {
        QFETCH(QString, text);
        QVERIFY(!models::parseIsoDateTime(text).has_value());
    }

    void writesLocalForms() {
        const QDateTime afternoon = local(2025, 3, 5, 14, 30);
        QCOMPARE(models::toIsoLocalText(afternoon), u"2025-03-05T14:30:00.000"_s);
        // A moment held in UTC is written as local wall-clock time, without an offset.
        QCOMPARE(models::toIsoLocalText(QDateTime(QDate(2025, 3, 5), QTime(23, 30), Qt::UTC)),
                 u"2025-03-06T00:30:00.000"_s);
        // toDateText keeps only the day, even at 23:59.
        QCOMPARE(models::toDateText(local(2021, 3, 5, 23, 59)), u"2021-03-05"_s);
        QCOMPARE(models::toHourMinuteText(QTime(9, 5)), u"09:05"_s);
        // timestampId joins the prefix and the milliseconds with an underscore.
        QCOMPARE(models::timestampId(u"class"_s, 1741181400000), u"class_1741181400000"_s);
        // What is written reads back as the same moment.
        QCOMPARE(models::parseIsoDateTime(models::toIsoLocalText(afternoon)), afternoon);
    }

    // The second argument to requiredText is the camelCase fallback key. The snake_case key wins
    // when it holds a value, a null one falls back to camelCase, and a wrong type reports
    // whichever key supplied it.
    void readsColumnsByKind_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected"); // the value's text, or "!" + the failing column

        QTest::newRow("text") << QByteArray(R"({"a":"x"})") << u"requiredText"_s << u"x"_s;
        QTest::newRow("text missing") << QByteArray(R"({})") << u"requiredText"_s << u"!a"_s;
        QTest::newRow("text null") << QByteArray(R"({"a":null})") << u"requiredText"_s << u"!a"_s;
        QTest::newRow("text given a number") << QByteArray(R"({"a":5})") << u"requiredText"_s << u"!a"_s;
        QTest::newRow("camel fallback") << QByteArray(R"({"aCamel":"y"})") << u"requiredText"_s << u"y"_s;
        QTest::newRow("snake wins over camel")
            << QByteArray(R"({"a":"x","aCamel":"y"})") << u"requiredText"_s << u"x"_s;
        QTest::newRow("null snake falls back to camel")
            << QByteArray(R"({"a":null,"aCamel":"y"})") << u"requiredText"_s << u"y"_s;
        QTest::newRow("mistyped camel names the camel key")
            << QByteArray(R"({"aCamel":3})") << u"requiredText"_s << u"!aCamel"_s;
        QTest::newRow("optional text absent") << QByteArray(R"({})") << u"optionalText"_s << u"<none>"_s;
        QTest::newRow("optional text null")
            << QByteArray(R"({"a":null})") << u"optionalText"_s << u"<none>"_s;
        QTest::newRow("optional text mistyped")
            << QByteArray(R"({"a":true})") << u"optionalText"_s << u"!a"_s;
        // flag returns its default when the column is absent, and rejects the text "false".
        QTest::newRow("flag absent takes default") << QByteArray(R"({})") << u"flag"_s << u"true"_s;
        QTest::newRow("flag given text") << QByteArray(R"({"a":"false"})") << u"flag"_s << u"!a"_s;
        QTest::newRow("whole number") << QByteArray(R"({"a":4})") << u"requiredInt"_s << u"4"_s;
        // requiredInt rejects 4.5 rather than truncating it, and rejects a number given as text.
        QTest::newRow("whole number given 4.5") << QByteArray(R"({"a":4.5})") << u"requiredInt"_s << u"!a"_s;
        QTest::newRow("whole number given text") << QByteArray(R"({"a":"4"})") << u"requiredInt"_s << u"!a"_s;
        QTest::newRow("number whole") << QByteArray(R"({"a":270})") << u"requiredNumber"_s << u"270"_s;
        QTest::newRow("number real") << QByteArray(R"({"a":12.5})") << u"requiredNumber"_s << u"12.5"_s;
        QTest::newRow("number given text") << QByteArray(R"({"a":"12"})") << u"requiredNumber"_s << u"!a"_s;
        QTest::newRow("date-time unparsable")
            << QByteArray(R"({"a":"domani"})") << u"requiredDateTime"_s << u"!a"_s;
        // The list is joined with commas for comparison. One non-text element fails the whole
        // column.
        QTest::newRow("text list") << QByteArray(R"({"a":["p1","p2"]})") << u"textList"_s << u"p1,p2"_s;
        QTest::newRow("text list with a number")
            << QByteArray(R"({"a":["p1",2]})") << u"textList"_s << u"!a"_s;
        QTest::newRow("text list given text") << QByteArray(R"({"a":"p1"})") << u"textList"_s << u"!a"_s;
        // lenientText turns numbers and booleans into their text and reads null as no value.
        QTest::newRow("lenient number") << QByteArray(R"({"a":42})") << u"lenientText"_s << u"42"_s;
        QTest::newRow("lenient real") << QByteArray(R"({"a":1.5})") << u"lenientText"_s << u"1.5"_s;
        QTest::newRow("lenient flag") << QByteArray(R"({"a":true})") << u"lenientText"_s << u"true"_s;
        QTest::newRow("lenient null") << QByteArray(R"({"a":null})") << u"lenientText"_s << u"<none>"_s;
    }
    void readsColumnsByKind() {
        QFETCH(QByteArray, json);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        // The reader is given the table name t, which every ReadError must report.
        const models::JsonReader r(row(json), u"t"_s);
        const QString a = u"a"_s;
        const auto optional = [](const std::optional<QString>& v) { return v.value_or(u"<none>"_s); };
        try {
            QString actual;
            if (kind == u"requiredText")
                actual = r.requiredText(a, u"aCamel"_s);
            else if (kind == u"optionalText")
                actual = optional(r.optionalText(a));
            else if (kind == u"flag")
                actual = r.flag(a, true) ? u"true"_s : u"false"_s;
            else if (kind == u"requiredInt")
                actual = QString::number(r.requiredInt(a));
            else if (kind == u"requiredNumber")
                actual = QString::number(r.requiredNumber(a));
            else if (kind == u"requiredDateTime")
                actual = r.requiredDateTime(a).toString(Qt::ISODate);
            else if (kind == u"textList")
                actual = r.optionalTextList(a).value_or(QStringList()).join(u',');
            else if (kind == u"lenientText")
                actual = optional(r.lenientText(a));
            QCOMPARE(actual, expected);
        } catch (const models::ReadError& e) {
            QCOMPARE(u"!"_s + e.column(), expected);
            QCOMPARE(e.table(), u"t"_s);
            // what() begins with table.column, so t.a for the column a.
            QVERIFY(QString::fromUtf8(e.what()).startsWith(u"t."_s + e.column()));
        }
    }
};

PIMBROOK_TEST_CLASS(JsonReadingTest)
#include "test_json_reading.moc"
