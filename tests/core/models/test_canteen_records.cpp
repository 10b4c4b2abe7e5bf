/*
 * Checks that the canteen records (lunch bookings, daily lunch menus and weekly menu plans) read
 * from stored JSON rows and write back to them. Each test reads a row with fromJson, compares the
 * fields, then writes the record with toJson or toUpsertJson and compares the result with a stored
 * row, so reading and writing have to stay symmetric. A row with a missing or wrongly typed column
 * goes to failsOnColumn together with the column the read is expected to blame. initTestCase runs
 * before any test, so every date built with local() refers to the same time zone.
 */
#include "model_test_support.h"
#include "models/lunch_booking.h"
#include "models/lunch_menu.h"
#include "models/menu_plan.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace modeltest;

class CanteenRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useRomeTime(); }

    // A booking's date reads back as local midnight. booked_at is required, and id has to be text.
    void bookingRows() {
        const LunchBooking booking = LunchBooking::fromJson(row(R"({"id":"1741165200000","school_id":"s1",
            "child_id":"c1","date":"2025-03-06","booked_at":"2025-03-05T18:40:00","notes":"Senza glutine"})"));
        QCOMPARE(booking.date, local(2025, 3, 6));
        // booked_at gains a .000 millisecond part when written, so the written row differs from
        // the stored one only there.
        QCOMPARE(booking.toUpsertJson(u"s1"_s), row(R"({"id":"1741165200000","school_id":"s1","child_id":"c1",
            "date":"2025-03-06","booked_at":"2025-03-05T18:40:00.000","notes":"Senza glutine"})"));

        LunchBooking late = booking;
        // The time of day is dropped on writing: 23:59 on 6 March still writes as 2025-03-06, so
        // only the day travels.
        late.date = local(2025, 3, 6, 23, 59);
        // A reset note is written as an explicit null rather than left out, so the written row
        // always carries the notes key.
        late.notes.reset();
        const QJsonObject written = late.toUpsertJson(u"s1"_s);
        QCOMPARE(written.value(u"date"_s).toString(), u"2025-03-06"_s);
        QVERIFY(written.contains(u"notes"_s) && written.value(u"notes"_s).isNull());

        // A row that has a date but no booked_at must fail on booked_at.
        QVERIFY(failsOnColumn(
            [] { LunchBooking::fromJson(row(R"({"id":"1","child_id":"c","date":"2025-03-06"})")); },
            u"booked_at"_s));
        // The number 1 is rejected for id rather than converted to text.
        QVERIFY(failsOnColumn(
            [] {
                LunchBooking::fromJson(row(R"({"id":1,"child_id":"c","date":"2025-03-06",
            "booked_at":"2025-03-05T10:00:00"})"));
            },
            u"id"_s));
    }

    // The dish list follows the order given in the column comment. Absent or null dishes read as
    // null text, and a null hasBread reads as false.
    void menuDays_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("dishes"); // breakfast, first, second, side, fruit
        QTest::addColumn<bool>("bread");
        QTest::newRow("only bread") << QByteArray(R"({"hasBread":true})")
                                    << QStringList{QString(), QString(), QString(), QString(), QString()}
                                    << true;
        QTest::newRow("nulls") << QByteArray(R"({"breakfast":null,"hasBread":null,"firstCourse":"Pasta"})")
                               << QStringList{QString(), u"Pasta"_s, QString(), QString(), QString()}
                               << false;
        QTest::newRow("full") << QByteArray(
                                     R"({"breakfast":"Latte","firstCourse":"Risotto","secondCourse":"Pesce",
                                   "sideDish":"Carote","hasBread":false,"fruitOrDessert":"Mela"})")
                              << QStringList{u"Latte"_s, u"Risotto"_s, u"Pesce"_s, u"Carote"_s, u"Mela"_s}
                              << false;
    }
    void menuDays() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, dishes);
        QFETCH(bool, bread);
        const DailyMenuPlan day = DailyMenuPlan::fromJson(row(json));
        QCOMPARE(
            (QStringList{day.breakfast, day.firstCourse, day.secondCourse, day.sideDish, day.fruitOrDessert}),
            dishes);
        QCOMPARE(day.hasBread, bread);
        const QJsonObject written = day.toJson();
        QCOMPARE(written.size(), 6); // all six keys, always
        // Reading the written object again must give a day equal to the one just read.
        QCOMPARE(DailyMenuPlan::fromJson(written), day);
    }

    void menuPlanRows() {
        const QJsonObject stored = row(R"({"id":"3f6c","school_id":"s1","valid_from":"2025-03-03",
            "valid_until":"2025-06-30","weekly_schedule":{"1":{"breakfast":"Latte","firstCourse":"Pasta",
            "secondCourse":"Pollo","sideDish":"Insalata","hasBread":true,"fruitOrDessert":"Mela"},
            "5":{"breakfast":"","firstCourse":"Minestra","secondCourse":"","sideDish":"","hasBread":false,
            "fruitOrDessert":""},"extra":{"breakfast":"","firstCourse":"","secondCourse":"","sideDish":"",
            "hasBread":true,"fruitOrDessert":""}}})");
        // Schedule keys are kept exactly as stored, including the non-weekday key extra, and the
        // plan writes back to the stored row unchanged.
        const MenuPlan plan = MenuPlan::fromJson(stored);
        QCOMPARE(plan.validFrom, QDate(2025, 3, 3));
        QCOMPARE(plan.weeklySchedule.keys(), (QList<QString>{u"1"_s, u"5"_s, u"extra"_s})); // keys unchanged
        QCOMPARE(plan.toJson(), stored);

        // A null weekly_schedule and an absent one both give an empty schedule instead of an
        // error.
        QVERIFY(MenuPlan::fromJson(row(R"({"id":"p","school_id":"s","valid_from":"2025-03-03",
            "valid_until":"2025-03-07","weekly_schedule":null})"))
                    .weeklySchedule.isEmpty());
        QVERIFY(MenuPlan::fromJson(row(R"({"id":"p","school_id":"s","valid_from":"2025-03-03",
            "valid_until":"2025-03-07"})"))
                    .weeklySchedule.isEmpty());
        // A schedule entry that is not an object fails on weekly_schedule as a whole, not on the
        // inner key 1.
        QVERIFY(failsOnColumn(
            [] {
                MenuPlan::fromJson(row(R"({"id":"p","school_id":"s","valid_from":"2025-03-03",
            "valid_until":"2025-03-07","weekly_schedule":{"1":"Pasta"}})"));
            },
            u"weekly_schedule"_s));
        // valid_from must parse as a date; a word there fails on that column.
        QVERIFY(failsOnColumn(
            [] {
                MenuPlan::fromJson(row(R"({"id":"p","school_id":"s","valid_from":"marzo",
            "valid_until":"2025-03-07"})"));
            },
            u"valid_from"_s));
    }

    void menuPlanStoresDatesOnly() {
        // A start picked with a time of day keeps its date only and reads back at that date.
        MenuPlan plan;
        plan.id = u"p"_s;
        plan.schoolId = u"s"_s;
        // date() drops the 15:45, so the written valid_from is 2025-03-03 and an equal plan reads
        // back.
        plan.validFrom = local(2025, 3, 3, 15, 45).date();
        plan.validUntil = QDate(2025, 3, 7);
        const QJsonObject written = plan.toJson();
        QCOMPARE(written.value(u"valid_from"_s).toString(), u"2025-03-03"_s);
        QCOMPARE(MenuPlan::fromJson(written), plan);
    }

    // A daily menu uses snake_case columns, unlike the camelCase keys of a plan day. A null dish
    // and an absent dish both read as null text.
    void dailyMenus() {
        const LunchMenu menu = LunchMenu::fromJson(row(R"({"id":"m1","school_id":"s1","date":"2025-03-05",
            "first_course":"Pasta","second_course":null,"has_bread":true,"fruit_or_dessert":"Pera"})"));
        QCOMPARE(menu.date, local(2025, 3, 5));
        QCOMPARE(menu.firstCourse, u"Pasta"_s);
        QCOMPARE(menu.secondCourse, QString());
        QCOMPARE(menu.breakfast, QString());
        QVERIFY(menu.hasBread);
        QCOMPARE(menu.fruitOrDessert, u"Pera"_s);
        // A row holding only an id must report date as its failing column.
        QVERIFY(failsOnColumn([] { LunchMenu::fromJson(row(R"({"id":"m1"})")); }, u"date"_s));
    }
};

PIMBROOK_TEST_CLASS(CanteenRecordsTest)
#include "test_canteen_records.moc"
