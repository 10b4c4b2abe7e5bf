// What the set-up wizard and the school profile editor make of the school's row, and what they write.

#include "model_test_support.h"
#include "models/school_setup.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace modeltest;

class SchoolSetupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // `fromTenant` copies the school's columns into the wizard state. A null VAT number becomes
    // empty text. The deadline "7:5:00" is read as 7 h 5 min even though its parts have one digit.
    void setupStartsFromTheStoredSchool() {
        const SchoolSetup setup = SchoolSetup::fromTenant(SchoolTenant::fromJson(row(R"({"id":"s1",
            "name":"Girasoli","phone":"02 123","vat_number":null,"sdi_code":"M5UXCR1","canteen_enabled":false,
            "canteen_booking_deadline":"7:5:00","weekly_schedule":{"6":{"is_open":true}}})")));
        QCOMPARE(setup.name, u"Girasoli"_s);
        QCOMPARE(setup.vatNumber, QString());
        QCOMPARE(setup.sdiCode, u"M5UXCR1"_s);
        QVERIFY(!setup.canteenEnabled);
        QCOMPARE(setup.bookingDeadline, (BookingDeadline{7, 5}));
        // The stored week replaces the default one whole: a day it lacks is closed, an open day may have
        // no times.
        QCOMPARE(setup.week.days.value(1), DaySchedule{});
        QCOMPARE(setup.week.days.value(6), (DaySchedule{true, std::nullopt, std::nullopt}));

        // A row with only an id gives exactly the default setup: the default week, a 09:30
        // deadline and the canteen on.
        const SchoolSetup fresh = SchoolSetup::fromTenant(SchoolTenant::fromJson(row(R"({"id":"s1"})")));
        QCOMPARE(fresh, SchoolSetup{});
        QCOMPARE(fresh.week, WeeklySchedule::defaultSchedule());
        QCOMPARE(fresh.bookingDeadline.storedText(), u"09:30:00"_s);
        QVERIFY(fresh.canteenEnabled);
    }

    // `QJsonObject::keys` returns keys sorted, so the expected list is alphabetical and does not
    // reflect write order. With no logo URL, `logo_url` is left out entirely.
    void setupWritesEveryKeyOrOnlyTheFlag() {
        SchoolSetup setup;
        setup.phone = u"  "_s;
        setup.canteenEnabled = false;
        setup.week.days[6] = DaySchedule{true, QTime(8, 0), QTime(16, 0)};
        const QJsonObject values = setup.toTenantUpdate(std::nullopt);
        QCOMPARE(values.keys(),
                 (QStringList{u"address"_s, u"canteen_booking_deadline"_s, u"canteen_enabled"_s, u"email"_s,
                              u"fiscal_code"_s, u"iban"_s, u"is_setup_completed"_s, u"name"_s, u"phone"_s,
                              u"sdi_code"_s, u"vat_number"_s, u"weekly_schedule"_s}));
        // Texts are written as held, so a phone of blanks is not trimmed or nulled.
        QCOMPARE(values.value(u"phone"_s), QJsonValue(u"  "_s));
        QCOMPARE(values.value(u"canteen_booking_deadline"_s), QJsonValue(u"09:30:00"_s));
        QCOMPARE(values.value(u"weekly_schedule"_s).toObject().value(u"6"_s).toObject(),
                 row(R"({"is_open":true,"start_time":"08:00","end_time":"16:00"})"));
        // Passing a URL adds `logo_url`. `skippedUpdate` only marks set-up as completed and writes
        // nothing else.
        QCOMPARE(setup.toTenantUpdate(u"https://x/avatars/logo_s1.png"_s).value(u"logo_url"_s),
                 QJsonValue(u"https://x/avatars/logo_s1.png"_s));
        QCOMPARE(SchoolSetup::skippedUpdate(), row(R"({"is_setup_completed":true})"));
    }

    void dayTimesAsTheEditorsShowThem() {
        // Turning a day on gives 08:00–16:00, while turning it off gives a closed day with no
        // times. Missing times show as "--:--", and the picker then starts at 08:00.
        QCOMPARE(DaySchedule::switched(true), (DaySchedule{true, QTime(8, 0), QTime(16, 0)}));
        QCOMPARE(DaySchedule::switched(false), DaySchedule{});
        QCOMPARE(DaySchedule::timeText(QTime(9, 5)), u"09:05"_s);
        QCOMPARE(DaySchedule::timeText(std::nullopt), u"--:--"_s);
        QCOMPARE(DaySchedule::pickerStart(std::nullopt), QTime(8, 0));
        QCOMPARE(DaySchedule::pickerStart(QTime(17, 45)), QTime(17, 45));
    }

    void profileWritesItsSixteenColumnsAsHeld() {
        const SchoolTenant school = SchoolTenant::fromJson(row(R"({"id":"s1","name":"Girasoli","city":null,
            "billing_address":"Via Po 3\n10100 Torino","vat_number":"  ","zip_code":"10100","iban":null,
            "canteen_enabled":false,"logo_url":"old.jpg"})"));
        // The stored "old.jpg" is not rewritten, because no URL was passed and `logo_url` is not
        // among the sixteen keys.
        const QJsonObject values = school.profileUpdate(std::nullopt);
        QCOMPARE(values.keys(),
                 (QStringList{u"address"_s, u"billing_address"_s, u"billing_name"_s, u"city"_s,
                              u"denomination"_s, u"determina_date"_s, u"determina_issuer"_s,
                              u"determina_number"_s, u"email"_s, u"fiscal_code"_s, u"iban"_s, u"name"_s,
                              u"pec"_s, u"phone"_s, u"sdi_code"_s, u"vat_number"_s}));
        QCOMPARE(values.value(u"name"_s), QJsonValue(u"Girasoli"_s));
        QCOMPARE(values.value(u"billing_address"_s), QJsonValue(u"Via Po 3\n10100 Torino"_s));
        QCOMPARE(values.value(u"vat_number"_s), QJsonValue(u"  "_s)); // not trimmed
        // Absent or null columns are written as empty texts, never as null.
        QCOMPARE(values.value(u"city"_s), QJsonValue(QString()));
        QCOMPARE(values.value(u"iban"_s), QJsonValue(QString()));
        QCOMPARE(values.value(u"determina_issuer"_s), QJsonValue(QString()));
        QCOMPARE(school.profileUpdate(u"https://x/l.jpg"_s).value(u"logo_url"_s),
                 QJsonValue(u"https://x/l.jpg"_s));
    }

    // Either a fiscal code or a VAT number with non-blank content is enough, and blanks alone
    // count as missing.
    void fiscalIdentity_data() {
        QTest::addColumn<QString>("fiscalCode");
        QTest::addColumn<QString>("vatNumber");
        QTest::addColumn<bool>("enough");
        QTest::newRow("neither") << QString() << QString() << false;
        QTest::newRow("blanks only") << u"   "_s << QString() << false;
        QTest::newRow("fiscal code") << u"RSSMRA80A01H501U"_s << QString() << true;
        QTest::newRow("VAT number") << u" "_s << u"01234567890"_s << true;
    }
    void fiscalIdentity() {
        QFETCH(QString, fiscalCode);
        QFETCH(QString, vatNumber);
        QFETCH(bool, enough);
        SchoolTenant school;
        school.fiscalCode = fiscalCode;
        school.vatNumber = vatNumber;
        QCOMPARE(school.hasFiscalIdentity(), enough);
        // Once the VAT number is cleared, only the trimmed fiscal code decides. For example, the
        // "VAT number" row then gives false.
        school.vatNumber = std::nullopt;
        QCOMPARE(school.hasFiscalIdentity(), !fiscalCode.trimmed().isEmpty());
    }
};

PIMBROOK_TEST_CLASS(SchoolSetupTest)
#include "test_school_setup.moc"
