// The parents' home rules without a window: which fees raise a warning and how many days late they are,
// which menu a day shows, what a booking written at a given moment holds, and the diary's emoji bursts.

#include "fee_fixture.h"
#include "services/rules/canteen_day.h"
#include "services/rules/diary_entry_formats.h"
#include "services/rules/fee_banners.h"
#include "test_registry.h"
#include "time_zone_scope.h"
#include "utils/clock.h"

#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Only the first course is set, which is the field menuOfDay's result is checked on.
DailyMenuPlan menuDay(const QString& first) {
    DailyMenuPlan menu;
    menu.firstCourse = first;
    return menu;
}

// Weekday keys are day numbers as strings. Each entry's first course is "<plan id>-<weekday>", so
// the result shows both the plan and the weekday it came from.
MenuPlan plan(const QString& id, QDate from, QDate until, const QStringList& weekdays) {
    MenuPlan p{id, u"school"_s, from, until, {}};
    for (const QString& weekday : weekdays)
        p.weeklySchedule.insert(weekday, menuDay(id + u'-' + weekday));
    return p;
}

// Only the type and the optional rating matter to familyBurst; the id is fixed.
DailyEvent ratedEntry(EventType type, std::optional<int> rating) {
    DailyEvent e;
    e.id = u"e"_s;
    e.type = type;
    e.rating = rating;
    return e;
}

} // namespace

class ParentHomeRulesTest : public QObject {
    Q_OBJECT

    std::optional<testsupport::TimeZoneScope> m_rome;

private Q_SLOTS:
    // Runs once before all slots, so every case uses the same time zone for date and day counts.
    void initTestCase() {
        // Rome, so that the spring clock change falls inside the table below.
        m_rome.emplace("Europe/Rome");
    }
    // Destroys the time zone scope after the last slot.
    void cleanupTestCase() { m_rome.reset(); }
    // Runs after every slot, so a moment fixed with Clock::setNow cannot leak into the next case.
    void cleanup() { Clock::reset(); }

    // A fee due later on the current day gets a "due today" banner, and a past fee gets a "days
    // late" banner. Fees due in the future, paid or confirmed fees, and other children's fees get
    // none.
    void feeBanners_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<SchoolFee>("fee");
        QTest::addColumn<QStringList>("banners");
        const QDateTime monday(QDate(2025, 3, 10), QTime(8, 0));
        const QString child = u"anna"_s;
        QTest::newRow("due today, later in the day")
            << monday << fee(u"f"_s, child, QDateTime(QDate(2025, 3, 10), QTime(18, 0)))
            << QStringList{u"Oggi scade la retta \"Retta Marzo\"."_s};
        // Even a count of 1 uses the plural wording.
        QTest::newRow("due yesterday: one day, still plural")
            << monday << fee(u"f"_s, child, QDateTime(QDate(2025, 3, 9), QTime(23, 59)))
            << QStringList{u"Sei in ritardo di 1 giorni sulla retta \"Retta Marzo\"."_s};
        QTest::newRow("three days late")
            << monday << fee(u"f"_s, child, QDateTime(QDate(2025, 3, 7), QTime(0, 0)))
            << QStringList{u"Sei in ritardo di 3 giorni sulla retta \"Retta Marzo\"."_s};
        // Friday midnight to Monday midnight is 71 hours across the night of the change: still 3 days.
        QTest::newRow("across the March clock change")
            << QDateTime(QDate(2025, 3, 31), QTime(0, 30))
            << fee(u"f"_s, child, QDateTime(QDate(2025, 3, 28), QTime(0, 0)))
            << QStringList{u"Sei in ritardo di 3 giorni sulla retta \"Retta Marzo\"."_s};
        // A fee due at midnight on the next day is in the future, so it gets no banner.
        QTest::newRow("due tomorrow")
            << monday << fee(u"f"_s, child, QDateTime(QDate(2025, 3, 11), QTime(0, 0))) << QStringList();
        // The paid flag alone removes the banner.
        QTest::newRow("reported by the parent, not confirmed")
            << monday << fee(u"f"_s, child, QDateTime(QDate(2025, 3, 1), QTime(0, 0)), true) << QStringList();
        // The confirmed flag alone also removes the banner, unlike parentFees::isOverdue, which
        // ignores it.
        QTest::newRow("confirmed without a report")
            << monday << fee(u"f"_s, child, QDateTime(QDate(2025, 3, 1), QTime(0, 0)), false, true)
            << QStringList();
        QTest::newRow("another child's fee")
            << monday << fee(u"f"_s, u"bruno"_s, QDateTime(QDate(2025, 3, 1), QTime(0, 0))) << QStringList();
    }
    void feeBanners() {
        QFETCH(QDateTime, now);
        QFETCH(SchoolFee, fee);
        QFETCH(QStringList, banners);
        // Clock::today() takes its date from the moment set here, so bannersFor gets the calendar
        // day of now.
        Clock::setNow(now);
        QStringList texts;
        for (const feeBanner::FeeBanner& banner : feeBanner::bannersFor({fee}, u"anna"_s, Clock::today()))
            texts.append(banner.text);
        QCOMPARE(texts, banners);
    }

    // One banner per fee, in the input order and not sorted by lateness.
    void bannersKeepTheFeesOrder() {
        const QDate today(2025, 3, 10);
        const QList<SchoolFee> fees{fee(u"late"_s, u"anna"_s, QDateTime(QDate(2025, 3, 8), QTime())),
                                    fee(u"today"_s, u"anna"_s, QDateTime(today, QTime(9, 0))),
                                    fee(u"older"_s, u"anna"_s, QDateTime(QDate(2025, 2, 1), QTime()))};
        const QList<feeBanner::FeeBanner> banners = feeBanner::bannersFor(fees, u"anna"_s, today);
        QCOMPARE(banners.size(), 3);
        QCOMPARE(banners.at(0).feeId, u"late"_s);
        // Due two calendar days before today gives 2.
        QCOMPARE(banners.at(0).daysLate, 2);
        QVERIFY(banners.at(1).urgency == feeBanner::Urgency::dueToday);
        // The day count runs across a month end, giving 37 for the oldest fee.
        QCOMPARE(banners.at(2).daysLate, 37);
    }

    void menuOfDay_data() {
        QTest::addColumn<QList<MenuPlan>>("plans");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("firstCourse"); // empty: no menu
        // Keys 1 to 5 are Monday to Friday: the plan starts on a Monday, and that day gives "w-1".
        const QStringList week{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
        const QList<MenuPlan> oneWeek{plan(u"w"_s, QDate(2025, 3, 10), QDate(2025, 3, 14), week)};
        QTest::newRow("first day of the plan") << oneWeek << QDate(2025, 3, 10) << u"w-1"_s;
        QTest::newRow("last day of the plan") << oneWeek << QDate(2025, 3, 14) << u"w-5"_s;
        // Saturday has no key "6", so there is no menu even though the date is near the plan's
        // range.
        QTest::newRow("Saturday") << oneWeek << QDate(2025, 3, 15) << QString();
        QTest::newRow("after the plan") << oneWeek << QDate(2025, 3, 17) << QString();
        QTest::newRow("before the plan") << oneWeek << QDate(2025, 3, 7) << QString();
        // A covered date whose weekday has no entry gives no menu.
        QTest::newRow("weekday without an entry")
            << QList<MenuPlan>{plan(u"w"_s, QDate(2025, 3, 10), QDate(2025, 3, 14), {u"1"_s, u"2"_s})}
            << QDate(2025, 3, 12) << QString();
        // Latest start first: the first plan that holds the day wins, even without an entry for it.
        QTest::newRow("first covering plan wins")
            << QList<MenuPlan>{plan(u"new"_s, QDate(2025, 3, 12), QDate(2025, 6, 30), {u"3"_s}),
                               plan(u"old"_s, QDate(2025, 1, 1), QDate(2025, 6, 30), week)}
            << QDate(2025, 3, 12) << u"new-3"_s;
        // The day before the newer plan starts is outside it, so the older plan supplies the menu.
        QTest::newRow("earlier day falls to the older plan")
            << QList<MenuPlan>{plan(u"new"_s, QDate(2025, 3, 12), QDate(2025, 6, 30), week),
                               plan(u"old"_s, QDate(2025, 1, 1), QDate(2025, 6, 30), week)}
            << QDate(2025, 3, 11) << u"old-2"_s;
        // An empty plan list gives nullopt.
        QTest::newRow("no plans") << QList<MenuPlan>() << QDate(2025, 3, 10) << QString();
    }
    void menuOfDay() {
        QFETCH(QList<MenuPlan>, plans);
        QFETCH(QDate, day);
        QFETCH(QString, firstCourse);
        const std::optional<DailyMenuPlan> menu = canteen::menuOfDay(plans, day);
        // An empty expected course marks the rows where no menu may be returned.
        QCOMPARE(menu.has_value(), !firstCourse.isEmpty());
        if (menu) QCOMPARE(menu->firstCourse, firstCourse);
    }

    void newBookingTakesTheMomentAndTrimsTheNote() {
        const QDateTime confirmed(QDate(2025, 3, 10), QTime(8, 15, 30, 250));
        const LunchBooking booking =
            canteen::newBooking(u"anna"_s, QDate(2025, 3, 12), confirmed, u"  in bianco "_s);
        // The id is the booking moment's millisecond epoch value in decimal, 13 digits for moments
        // like this one.
        QCOMPARE(booking.id, QString::number(confirmed.toMSecsSinceEpoch()));
        QCOMPARE(booking.id.size(), 13);
        // The booking's date is a QDateTime; only its date part is compared with the chosen day.
        QCOMPARE(booking.date.date(), QDate(2025, 3, 12));
        QCOMPARE(booking.bookedAt, confirmed);
        // The note is trimmed, and a note that is only whitespace becomes nullopt instead of an
        // empty string.
        QCOMPARE(booking.notes, std::optional<QString>(u"in bianco"_s));
        QCOMPARE(canteen::newBooking(u"anna"_s, QDate(2025, 3, 12), confirmed, u" \n  "_s).notes,
                 std::nullopt);
    }

    // The burst size depends on the rating: 15 without one, 5 for 0 and 20 for 3. Payment and note
    // entries get no burst even when rated.
    void familyBurst_data() {
        QTest::addColumn<DailyEvent>("entry");
        QTest::addColumn<QString>("emoji"); // empty: no burst
        QTest::addColumn<int>("count");
        QTest::newRow("meal without rating") << ratedEntry(EventType::meal, std::nullopt) << u"🍲"_s << 15;
        QTest::newRow("sleep rated 0") << ratedEntry(EventType::sleep, 0) << u"💤"_s << 5;
        QTest::newRow("bathroom") << ratedEntry(EventType::bathroom, std::nullopt) << u"💩"_s << 15;
        QTest::newRow("activity rated 3") << ratedEntry(EventType::activity, 3) << u"🎨"_s << 20;
        QTest::newRow("payment") << ratedEntry(EventType::payment, 3) << QString() << 0;
        QTest::newRow("note") << ratedEntry(EventType::adminNote, std::nullopt) << QString() << 0;
    }
    void familyBurst() {
        QFETCH(DailyEvent, entry);
        QFETCH(QString, emoji);
        QFETCH(int, count);
        const std::optional<diaryEntry::Burst> burst = diaryEntry::familyBurst(entry);
        QCOMPARE(burst.has_value(), !emoji.isEmpty());
        // The whole Burst is compared by value, so both the emoji and the count must match.
        if (burst) QCOMPARE(*burst, (diaryEntry::Burst{emoji, count}));
    }
};

PIMBROOK_TEST_CLASS(ParentHomeRulesTest)
#include "test_parent_home_rules.moc"
