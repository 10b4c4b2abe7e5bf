// The administrator's canteen rules without a window: the meals of a day by class, the menu plans'
// running-out warning, today's closed numbers, a plan's state and the editor's dates and weekly map.

#include "services/rules/canteen_kitchen.h"
#include "services/rules/menu_plans.h"
#include "test_registry.h"
#include "time_zone_scope.h"

#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;

// Registers std::optional<int> with Qt's meta-type system, so menuExpiry_data can hold it as a
// column and menuExpiry can QFETCH it.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The Monday every table measures from: bookings, plan starts and the day mealsOfDay counts all
// use it or an offset of it, e.g. addDays(-1) is Sunday 9 March.
const QDate monday(2025, 3, 10);

// Only id and name are set, and the cards checked in mealsOfDay show the name.
SchoolClass schoolClass(const QString& id, const QString& name) {
    SchoolClass c;
    c.id = id;
    c.name = name;
    return c;
}

// Every child shares the last name, so the cards compared below tell children apart by first name
// alone; a nullopt classId models a child with no class.
ChildProfile lunchChild(const QString& id, const QString& first, std::optional<QString> classId) {
    ChildProfile c;
    c.id = id;
    c.childInfo.firstName = first;
    c.childInfo.lastName = u"Rossi"_s;
    c.assignedClassId = std::move(classId);
    return c;
}

// The third value is the booking's day at midnight and the fourth the time it was made, 18:00 the
// evening before; the "any time of the day" row overwrites each in turn.
LunchBooking booking(const QString& id, const QString& childId, QDate day,
                     std::optional<QString> notes = {}) {
    return {id, childId, QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(-1), QTime(18, 0)),
            std::move(notes)};
}

// The id is "p" followed by the ISO start date, so plans with different starts get different ids;
// the two dates are the plan's first and last day.
MenuPlan plan(QDate from, QDate until) {
    return {u"p"_s + from.toString(Qt::ISODate), u"school"_s, from, until, {}};
}

// Classes A, B and C; Anna and Elena in A, Dario in B, Bruno without a class, Carla in a class the list
// no longer has. Nobody is in C.
const QList<SchoolClass> classes{schoolClass(u"a"_s, u"Sezione A"_s), schoolClass(u"b"_s, u"Sezione B"_s),
                                 schoolClass(u"c"_s, u"Sezione C"_s)};
const QList<ChildProfile> listed{
    lunchChild(u"elena"_s, u"Elena"_s, u"a"_s), lunchChild(u"anna"_s, u"Anna"_s, u"a"_s),
    lunchChild(u"dario"_s, u"Dario"_s, u"b"_s), lunchChild(u"bruno"_s, u"Bruno"_s, {}),
    lunchChild(u"carla"_s, u"Carla"_s, u"gone"_s)};

} // namespace

// Each *_data slot fills a table whose rows the matching slot runs once each; the Rome zone scope
// lives from initTestCase to cleanupTestCase, around all of them.
class CanteenAdminRulesTest : public QObject {
    Q_OBJECT

    std::optional<testsupport::TimeZoneScope> m_rome;

private Q_SLOTS:
    void initTestCase() {
        // Rome, so that the spring clock change (30 March 2025) falls inside the tables below.
        m_rome.emplace("Europe/Rome");
    }
    // Resetting the optional destroys the scope only after every test slot has run.
    void cleanupTestCase() { m_rome.reset(); }

    // Every row is counted for monday against the listed children and the three classes.
    void mealsOfDay_data() {
        QTest::addColumn<QList<LunchBooking>>("bookings");
        QTest::addColumn<int>("total");
        QTest::addColumn<QStringList>("shown"); // class: children in booking order
        QTest::addColumn<int>("withoutClass");
        // Six bookings fall on Monday (Anna, Dario, Bruno, Carla, the unlisted child and Elena),
        // so the total is 6; Elena's Tuesday and Anna's Sunday are left out. Class A reads Anna
        // then Elena although the list holds Elena first, matching booking order 1 then 6. Class C
        // gets no card. Bruno (no class) and Carla (a class not in the list) make withoutClass 2,
        // while the unlisted child counts in the total only.
        const QList<LunchBooking> week{booking(u"1"_s, u"anna"_s, monday, u"Senza glutine"_s),
                                       booking(u"2"_s, u"dario"_s, monday),
                                       booking(u"3"_s, u"bruno"_s, monday),
                                       booking(u"4"_s, u"carla"_s, monday),
                                       booking(u"5"_s, u"gone_child"_s, monday),
                                       booking(u"6"_s, u"elena"_s, monday),
                                       booking(u"7"_s, u"elena"_s, monday.addDays(1)),
                                       booking(u"8"_s, u"anna"_s, monday.addDays(-1))};
        QTest::newRow("a whole day") << week << 6
                                     << QStringList{u"Sezione A: Anna, Elena"_s, u"Sezione B: Dario"_s} << 2;
        // Only a Tuesday booking, so Monday has no total, no cards and nobody without a class.
        QTest::newRow("nothing booked")
            << QList<LunchBooking>{booking(u"7"_s, u"elena"_s, monday.addDays(1))} << 0 << QStringList{} << 0;
        // Only children without a known class: no class card, the total and the unassigned count.
        QTest::newRow("all without a class")
            << QList<LunchBooking>{booking(u"3"_s, u"bruno"_s, monday), booking(u"4"_s, u"carla"_s, monday)}
            << 2 << QStringList{} << 2;
        // A child the list no longer has counts in the total alone.
        QTest::newRow("unknown child only")
            << QList<LunchBooking>{booking(u"5"_s, u"gone_child"_s, monday)} << 1 << QStringList{} << 0;
        // The booking's day, whenever it was made.
        LunchBooking late = booking(u"9"_s, u"dario"_s, monday);
        // Booked at 23:59 of the meal day itself instead of the evening before, and it still
        // counts for Monday.
        late.bookedAt = QDateTime(monday, QTime(23, 59));
        LunchBooking timed = booking(u"10"_s, u"anna"_s, monday);
        // A late hour of the same date still counts as Monday.
        timed.date = QDateTime(monday, QTime(23, 30));
        // The cards still read A before B though Dario's booking comes first, so card order does
        // not follow the booking order.
        QTest::newRow("any time of the day") << QList<LunchBooking>{late, timed} << 2
                                             << QStringList{u"Sezione A: Anna"_s, u"Sezione B: Dario"_s} << 0;
    }
    // Flattens each class card to "name: first names" so the whole result compares against the
    // row's list in one QCOMPARE; no cards compare equal to an empty QStringList.
    void mealsOfDay() {
        QFETCH(QList<LunchBooking>, bookings);
        QFETCH(int, total);
        QFETCH(QStringList, shown);
        QFETCH(int, withoutClass);
        const canteen::MealsOfDay meals = canteen::mealsOfDay(bookings, listed, classes, monday);
        QCOMPARE(meals.total, total);
        QStringList cards;
        for (const canteen::ClassMeals& classMeals : meals.classes) {
            QStringList names;
            for (const canteen::BookedChild& booked : classMeals.children)
                names.append(booked.child.childInfo.firstName);
            cards.append(classMeals.schoolClass.name + u": "_s + names.join(u", "_s));
        }
        QCOMPARE(cards, shown);
        QCOMPARE(meals.withoutClass, withoutClass);
    }

    // Only Anna's class gets a card, and her note keeps its leading and trailing spaces, so the
    // booking reaches the card with its note untrimmed.
    void keepsTheNoteWithTheChild() {
        const canteen::MealsOfDay meals = canteen::mealsOfDay(
            {booking(u"1"_s, u"anna"_s, monday, u"  Senza glutine "_s)}, listed, classes, monday);
        QCOMPARE(meals.classes.size(), 1);
        QCOMPARE(meals.classes.first().children.first().booking.notes, std::optional(u"  Senza glutine "_s));
    }

    // Days left counts from today to the latest end among all plans; the rows report it only from
    // 0 to 2, and give no warning when that end has passed or lies 3 or 10 days ahead.
    void menuExpiry_data() {
        QTest::addColumn<QList<MenuPlan>>("plans");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<std::optional<int>>("daysLeft");
        // An empty optional means menuExpiry returned no warning.
        const std::optional<int> none;
        const QDate today(2025, 3, 28); // Friday; the clocks go forward on Sunday the 30th
        QTest::newRow("no plans") << QList<MenuPlan>{} << today << none;
        QTest::newRow("ends today") << QList<MenuPlan>{plan(monday, today)} << today << std::optional(0);
        // today+2 is Sunday 30 March, the day the clocks change, and still counts as 2, so the
        // count is in calendar days rather than 24-hour spans.
        QTest::newRow("ends in two days, over the clock change")
            << QList<MenuPlan>{plan(monday, today.addDays(2))} << today << std::optional(2);
        QTest::newRow("ends in three days")
            << QList<MenuPlan>{plan(monday, today.addDays(3))} << today << none;
        QTest::newRow("ended yesterday") << QList<MenuPlan>{plan(monday, today.addDays(-1))} << today << none;
        // The latest end counts, whatever the plans' starts and order.
        QTest::newRow("a later plan covers")
            << QList<MenuPlan>{plan(today.addDays(1), today.addDays(1)), plan(monday, today.addDays(10))}
            << today << none;
        // The second plan ends later, at today+2, so it sets the 2 days left although the first
        // plan starts later.
        QTest::newRow("an earlier-starting plan ends last")
            << QList<MenuPlan>{plan(today, today.addDays(1)), plan(monday, today.addDays(2))} << today
            << std::optional(2);
    }
    void menuExpiry() {
        QFETCH(QList<MenuPlan>, plans);
        QFETCH(QDate, today);
        QFETCH(std::optional<int>, daysLeft);
        const std::optional<canteen::MenuExpiry> expiry = canteen::menuExpiry(plans, today);
        // An expiry is reduced to its daysLeft so that no warning compares as nullopt against the
        // row.
        QCOMPARE(expiry ? std::optional(expiry->daysLeft) : std::nullopt, daysLeft);
        // lastDay must be the latest end date, e.g. today+2 in a 2-day row.
        if (expiry) QCOMPARE(expiry->lastDay, today.addDays(*daysLeft));
    }

    // Final only on the day itself, from the deadline's minute on (the stored text read by BookingDeadline).
    void numbersClosed_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("dayOffset");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<bool>("closed");
        QTest::newRow("a minute before") << u"09:30:00"_s << 0 << QTime(9, 29, 59) << false;
        QTest::newRow("at the minute") << u"09:30:00"_s << 0 << QTime(9, 30) << true;
        QTest::newRow("school's own deadline, before") << u"10:15:00"_s << 0 << QTime(10, 14) << false;
        QTest::newRow("school's own deadline, after") << u"10:15:00"_s << 0 << QTime(11, 0) << true;
        // "11:xx" cannot be read as a time; per the row name its minute is taken as half past, so
        // at 11:30 the numbers are closed.
        QTest::newRow("unreadable minute is half past") << u"11:xx"_s << 0 << QTime(11, 30) << true;
        // dayOffset moves the checked day while now stays on Monday: Tuesday is still open at
        // Monday 23:00, and a Sunday already past is not reported closed either.
        QTest::newRow("tomorrow, late") << u"09:30:00"_s << 1 << QTime(23, 0) << false;
        QTest::newRow("yesterday, late") << u"09:30:00"_s << -1 << QTime(23, 0) << false;
    }
    // now is always on monday, so only a zero offset makes the checked day today.
    void numbersClosed() {
        QFETCH(QString, stored);
        QFETCH(int, dayOffset);
        QFETCH(QTime, now);
        QFETCH(bool, closed);
        QCOMPARE(canteen::numbersClosed(BookingDeadline::parse(stored), monday.addDays(dayOffset),
                                        QDateTime(monday, now)),
                 closed);
    }

    // Monday 10 to Friday 14 March: a day's tolerance at either end, measured in local midnights.
    void planStatus_data() {
        // The status is carried as an int, and the enum is cast to int on both sides of the
        // comparison.
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("status");
        const QDate sunday = monday.addDays(-1);
        const QDate saturday = monday.addDays(5);
        // Saturday 8 March 23:59 is more than a day before the start, so the plan is still future.
        QTest::newRow("saturday before")
            << QDateTime(sunday.addDays(-1), QTime(23, 59)) << int(menuPlan::Status::future);
        // Midnight starting Sunday 9 is still future; one second later the plan is active, a day
        // ahead of its Monday start.
        QTest::newRow("midnight starting sunday")
            << QDateTime(sunday, QTime(0, 0)) << int(menuPlan::Status::future);
        QTest::newRow("just after it") << QDateTime(sunday, QTime(0, 0, 1)) << int(menuPlan::Status::active);
        QTest::newRow("friday evening")
            << QDateTime(saturday.addDays(-1), QTime(23, 59)) << int(menuPlan::Status::active);
        // Midnight ending Friday is Saturday 00:00, still active; one second later the plan is
        // expired.
        QTest::newRow("midnight ending friday")
            << QDateTime(saturday, QTime(0, 0)) << int(menuPlan::Status::active);
        QTest::newRow("just after it, expired")
            << QDateTime(saturday, QTime(0, 0, 1)) << int(menuPlan::Status::expired);
    }
    // The plan runs from Monday 10 to Friday 14 March, monday plus 4.
    void planStatus() {
        QFETCH(QDateTime, now);
        QFETCH(int, status);
        QCOMPARE(int(menuPlan::status(plan(monday, monday.addDays(4)), now)), status);
    }

    // defaultStart is the given day when it is a Monday and otherwise the next Monday: Sunday 9
    // gives Monday 10, Tuesday 11 gives Monday 17.
    void editorDates_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        QTest::newRow("on a monday") << monday << monday;
        QTest::newRow("on a sunday") << monday.addDays(-1) << monday;
        QTest::newRow("on a tuesday") << monday.addDays(1) << monday.addDays(7);
        // Across the spring clock change: still the Monday, still 25 days.
        QTest::newRow("the saturday before the change") << QDate(2025, 3, 29) << QDate(2025, 3, 31);
    }
    // defaultEnd adds 25 days, e.g. Monday 10 March gives Friday 4 April, the Friday of the fourth
    // week; the picker spans 365 days back and 730 ahead of today.
    void editorDates() {
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        QCOMPARE(menuPlan::defaultStart(today), start);
        QCOMPARE(menuPlan::defaultEnd(start), start.addDays(25));
        QCOMPARE(menuPlan::defaultEnd(start).dayOfWeek(), int(Qt::Friday));
        QCOMPARE(menuPlan::pickerBounds(today), std::make_pair(today.addDays(-365), today.addDays(730)));
    }

    // The end is Friday 14. A new start on Thursday 20, past the end, moves the end to Thursday
    // 27, 7 days later; a start before the end or on it leaves the end as it was.
    void endFollowsANewStart() {
        const QDate end = monday.addDays(4);
        QCOMPARE(menuPlan::endAfterNewStart(monday.addDays(10), end), monday.addDays(17));
        QCOMPARE(menuPlan::endAfterNewStart(monday.addDays(-3), end), end);
        QCOMPARE(menuPlan::endAfterNewStart(end, end), end);
    }

    // Indexes 0 to 4 become keys "1" to "5"; index 3 is empty and index 2 has only blank text, so
    // both drop out. Text is trimmed, and fields left unset stay null, as the breakfast check
    // shows.
    void weeklyScheduleKeepsDaysWithSomething() {
        std::array<DailyMenuPlan, 5> typed;
        typed[0].firstCourse = u"  Pasta al pomodoro "_s;
        typed[0].fruitOrDessert = u"Mela"_s;
        typed[1].hasBread = true;         // bread alone is a day
        typed[2].secondCourse = u"   "_s; // blanks alone are not
        typed[2].sideDish = u"\t"_s;
        typed[4].breakfast = u"Latte"_s;
        const QMap<QString, DailyMenuPlan> schedule = menuPlan::weeklySchedule(typed);
        QCOMPARE(schedule.keys(), (QStringList{u"1"_s, u"2"_s, u"5"_s}));
        QCOMPARE(schedule[u"1"_s].firstCourse, u"Pasta al pomodoro"_s);
        QCOMPARE(schedule[u"1"_s].fruitOrDessert, u"Mela"_s);
        QCOMPARE(schedule[u"1"_s].breakfast, QString());
        // Day "2" holds only its fifth member set, the one typed[1].hasBread set.
        QCOMPARE(schedule[u"2"_s], (DailyMenuPlan{{}, {}, {}, {}, true, {}}));
        // An all-default array gives an empty map.
        QVERIFY(menuPlan::weeklySchedule({}).isEmpty());
    }
};

PIMBROOK_TEST_CLASS(CanteenAdminRulesTest)
#include "test_canteen_admin_rules.moc"
