/*
 * Unit tests for reading a school tenant row and its weekly schedule from JSON, and for writing
 * the schedule back. Each case builds a JSON object, either directly or through row() from the
 * test support, and passes it to SchoolTenant::fromJson, WeeklySchedule::fromJson or
 * DaySchedule::fromJson before comparing the resulting fields. The cases pin down the defaults for
 * absent keys and which keys accept a camelCase spelling as a fallback and which do not. They also
 * check that a value of the wrong JSON kind fails with the offending key named, how times of day
 * are parsed, and that a schedule survives a round trip through toJson with seconds dropped.
 */
#include "model_test_support.h"
#include "models/school_tenant.h"
#include "models/weekly_schedule.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace modeltest;

// Registers std::optional<QTime> with the meta-type system so readsTimesOfDay_data can declare it
// as a column type and QFETCH can read it back.
Q_DECLARE_METATYPE(std::optional<QTime>)

class SchoolTenantTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty object gives no id, a pending status text, every optional field absent and the
    // setup and payment flags off; the canteen flag is the one boolean that defaults to true.
    void emptyMapTakesDefaults() {
        const SchoolTenant tenant = SchoolTenant::fromJson(QJsonObject());
        QCOMPARE(tenant.id, QString());
        QCOMPARE(tenant.stripeStatus, u"PENDING"_s);
        QVERIFY(tenant.canteenEnabled);
        QVERIFY(!tenant.isSetupCompleted && !tenant.stripeConnected && !tenant.paymentsEnabled);
        QVERIFY(!tenant.logoUrl && !tenant.iban && !tenant.weeklySchedule && !tenant.canteenBookingDeadline);
    }

    // Rows for the keys that accept both spellings. The snake_case key is read first, and the
    // camelCase key is used only when the snake_case one is absent or null.
    void camelCaseFallback_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("zipCode");
        QTest::addColumn<QString>("logoUrl");
        QTest::addColumn<bool>("stripeConnected");

        QTest::newRow("snake case") << QByteArray(
                                           R"({"zip_code":"20100","logo_url":"l1","stripe_connected":true})")
                                    << u"20100"_s << u"l1"_s << true;
        QTest::newRow("camel case only")
            << QByteArray(R"({"zipCode":"00100","logoUrl":"l2","stripeConnected":true})") << u"00100"_s
            << u"l2"_s << true;
        // Both spellings are present here and the snake_case values win, even where the camelCase
        // flag is true. With no logo key in either spelling the logo stays unset, which the test
        // compares as an empty string.
        QTest::newRow("snake case wins")
            << QByteArray(
                   R"({"zip_code":"20100","zipCode":"00100","stripe_connected":false,"stripeConnected":true})")
            << u"20100"_s << QString() << false;
        // A null snake_case value counts as missing, so the camelCase value is taken.
        // stripe_connected is absent in both spellings and keeps its false default.
        QTest::newRow("null snake falls back")
            << QByteArray(R"({"zip_code":null,"zipCode":"00100","logo_url":null,"logoUrl":"l2"})")
            << u"00100"_s << u"l2"_s << false;
    }
    void camelCaseFallback() {
        QFETCH(QByteArray, json);
        QFETCH(QString, zipCode);
        QFETCH(QString, logoUrl);
        QFETCH(bool, stripeConnected);
        const SchoolTenant tenant = SchoolTenant::fromJson(row(json));
        QCOMPARE(tenant.zipCode, zipCode);
        // An unset logoUrl is compared as an empty string, so a row can give QString() for it.
        QCOMPARE(tenant.logoUrl.value_or(QString()), logoUrl);
        QCOMPARE(tenant.stripeConnected, stripeConnected);
    }

    // Keys with no fallback: canteenEnabled, isSetupCompleted and billingName spelled in camelCase
    // are ignored, and the defaults (true, false, unset) remain.
    void keysWithoutFallbackIgnoreCamelCase() {
        const SchoolTenant tenant = SchoolTenant::fromJson(
            row(R"({"canteenEnabled":false,"isSetupCompleted":true,"billingName":"X"})"));
        QVERIFY(tenant.canteenEnabled);
        QVERIFY(!tenant.isSetupCompleted);
        QVERIFY(!tenant.billingName);
    }

    // Each row pairs a value of the wrong JSON kind with the key that failsOnColumn expects the
    // error to name. For a day inside weekly_schedule, the named key is the day's own key (here
    // 1), not the outer column.
    void wrongKindsFail_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("column");
        QTest::newRow("name a number") << QByteArray(R"({"name":1})") << u"name"_s;
        QTest::newRow("canteen flag as text")
            << QByteArray(R"({"canteen_enabled":"true"})") << u"canteen_enabled"_s;
        // vatNumber has a camelCase fallback, so its bad value is read and rejected too, and the
        // error names the camelCase spelling that was read.
        QTest::newRow("camel vat a number") << QByteArray(R"({"vatNumber":123})") << u"vatNumber"_s;
        QTest::newRow("schedule a list") << QByteArray(R"({"weekly_schedule":[]})") << u"weekly_schedule"_s;
        QTest::newRow("schedule day a list") << QByteArray(R"({"weekly_schedule":{"1":[]}})") << u"1"_s;
        QTest::newRow("deadline a number")
            << QByteArray(R"({"canteen_booking_deadline":10})") << u"canteen_booking_deadline"_s;
    }
    void wrongKindsFail() {
        QFETCH(QByteArray, json);
        QFETCH(QString, column);
        QVERIFY(failsOnColumn([&] { SchoolTenant::fromJson(row(json)); }, column));
    }

    // A populated snake_case row. Strings and flags are copied through, canteen_booking_deadline
    // and determina_date are kept as the stored text, and day 1 of the schedule is parsed into
    // times.
    void readsFullRow() {
        const SchoolTenant tenant = SchoolTenant::fromJson(row(R"({"id":"s1","name":"Asilo Girasole",
            "iban":"IT60X0542811101000000123456","canteen_enabled":false,"canteen_booking_deadline":"09:30:00",
            "is_setup_completed":true,"determina_date":"2024-01-01","weekly_schedule":{"1":{"is_open":true,
            "start_time":"07:30","end_time":"17:00"}}})"));
        QCOMPARE(tenant.name, std::optional(u"Asilo Girasole"_s));
        QVERIFY(!tenant.canteenEnabled);
        QVERIFY(tenant.isSetupCompleted);
        QCOMPARE(tenant.canteenBookingDeadline, u"09:30:00"_s);
        QCOMPARE(tenant.determinaDate, u"2024-01-01"_s);
        QVERIFY(tenant.weeklySchedule.has_value());
        QCOMPARE(tenant.weeklySchedule->days.value(1), (DaySchedule{true, QTime(7, 30), QTime(17, 0)}));
        // A day absent from the stored schedule still appears, as a default-constructed closed
        // day.
        QCOMPARE(tenant.weeklySchedule->days.value(2), DaySchedule{});
        // bookingDeadlineText zero-pads hours, minutes and seconds: 9:05 becomes 09:05:00, the
        // same shape as the stored deadline compared above.
        QCOMPARE(SchoolTenant::bookingDeadlineText(QTime(9, 5)), u"09:05:00"_s);
    }

    // Parsing of start_time. The text is split on its colon, seconds are ignored and single digits
    // are accepted. A value with no colon, an empty string or null gives no time, while
    // non-numeric hours or minutes fail on start_time.
    void readsTimesOfDay_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<std::optional<QTime>>("expected");
        QTest::addColumn<bool>("fails");
        QTest::newRow("HH:mm") << QJsonValue(u"08:30"_s) << std::optional(QTime(8, 30)) << false;
        QTest::newRow("seconds ignored") << QJsonValue(u"08:00:00"_s) << std::optional(QTime(8, 0)) << false;
        QTest::newRow("single digits") << QJsonValue(u"9:5"_s) << std::optional(QTime(9, 5)) << false;
        QTest::newRow("no colon") << QJsonValue(u"8"_s) << std::optional<QTime>() << false;
        // A bare number has no colon, so it gives no time instead of failing as the wrong kind.
        QTest::newRow("number without colon") << QJsonValue(8) << std::optional<QTime>() << false;
        QTest::newRow("empty") << QJsonValue(QString()) << std::optional<QTime>() << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << std::optional<QTime>() << false;
        QTest::newRow("letters") << QJsonValue(u"otto:trenta"_s) << std::optional<QTime>() << true;
        QTest::newRow("minute not a number") << QJsonValue(u"08:3x"_s) << std::optional<QTime>() << true;
    }
    void readsTimesOfDay() {
        QFETCH(QJsonValue, stored);
        QFETCH(std::optional<QTime>, expected);
        QFETCH(bool, fails);
        // is_open is set to true so that only the parsing of start_time varies between rows.
        const QJsonObject day{{u"is_open"_s, true}, {u"start_time"_s, stored}};
        if (fails) {
            QVERIFY(failsOnColumn([&] { DaySchedule::fromJson(day); }, u"start_time"_s));
            return;
        }
        QCOMPARE(DaySchedule::fromJson(day).startTime, expected);
    }

    // WeeklySchedule::fromJson looks only for the day keys 1 to 7 at the top level. A nested days
    // object and the key 8 are therefore ignored, and an empty day object reads as closed.
    void scheduleWithoutDayKeysIsClosed() {
        // Days nested under another key are not found: seven closed days.
        const WeeklySchedule nested = WeeklySchedule::fromJson(row(
            R"({"days":{"1":{"is_open":true,"start_time":"08:00","end_time":"16:00"}},"8":{"is_open":true}})"));
        // The map holds keys 1 through 7 even when none of them was found.
        QCOMPARE(nested.days.keys(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
        for (const DaySchedule& day : nested.days)
            QCOMPARE(day, DaySchedule{});
        QVERIFY(!DaySchedule::fromJson(QJsonObject()).isOpen);
    }

    // In the default schedule, days 1 to 5 are open 08:00 to 16:00 and days 6 and 7 are closed.
    // Closed days write explicit null times rather than leaving the keys out, and reading this
    // form back gives a schedule equal to the default.
    void defaultScheduleStoredForm() {
        const QJsonObject expected = row(R"({
            "1":{"is_open":true,"start_time":"08:00","end_time":"16:00"},
            "2":{"is_open":true,"start_time":"08:00","end_time":"16:00"},
            "3":{"is_open":true,"start_time":"08:00","end_time":"16:00"},
            "4":{"is_open":true,"start_time":"08:00","end_time":"16:00"},
            "5":{"is_open":true,"start_time":"08:00","end_time":"16:00"},
            "6":{"is_open":false,"start_time":null,"end_time":null},
            "7":{"is_open":false,"start_time":null,"end_time":null}})");
        QCOMPARE(WeeklySchedule::defaultSchedule().toJson(), expected);
        QCOMPARE(WeeklySchedule::fromJson(expected), WeeklySchedule::defaultSchedule());
    }

    void scheduleRoundTrip() {
        const QJsonObject stored = row(R"({"1":{"is_open":true,"start_time":"07:45","end_time":"13:05"},
            "2":{"is_open":false,"start_time":null,"end_time":null},"3":{"is_open":true,"start_time":"09:00",
            "end_time":null},"4":{"is_open":false,"start_time":null,"end_time":null},"5":{"is_open":false,
            "start_time":null,"end_time":null},"6":{"is_open":true,"start_time":"10:00","end_time":"12:00"},
            "7":{"is_open":false,"start_time":null,"end_time":null}})");
        // A mixed week, including an open day with a null end_time, is written back exactly as
        // stored. toJson therefore emits HH:mm text, and null for an unset time.
        QCOMPARE(WeeklySchedule::fromJson(stored).toJson(), stored);
        // Seconds in the stored text are dropped on the way back.
        QCOMPARE(
            DaySchedule::fromJson(row(R"({"is_open":true,"start_time":"08:00:00","end_time":"16:30:59"})"))
                .toJson(),
            row(R"({"is_open":true,"start_time":"08:00","end_time":"16:30"})"));
    }
};

// The moc include that follows is needed because this Q_OBJECT class is declared in a .cpp file.
PIMBROOK_TEST_CLASS(SchoolTenantTest)
#include "test_school_tenant.moc"
