/*
 * Tests of canteen data against a test server: lunch bookings, weekly menu plans and daily canteen
 * menus, reached through the service calls and the container's providers. Each test gets a new
 * client with the clock set to 5 March 2025, because the lists' date windows are computed from it,
 * and signs in as a seeded user. The cases check that a booking for the same child and day
 * replaces the earlier one and the sort order of each list. They also check that an updated plan
 * replaces its weekly map whole, that the bookings window runs from today to a year ahead, and
 * which lists stay empty in demo mode.
 */
#include "every_day_window.h"
#include "server_test.h"
#include "services/providers/canteen_providers.h"
#include "test_registry.h"
#include "utils/clock.h"

using namespace testsupport;

class CanteenDataTest : public ServerTest {
    Q_OBJECT

    static LunchBooking booking(const QString& id, const QString& childId, const QDateTime& date,
                                const QDateTime& bookedAt, std::optional<QString> notes) {
        // Fields are given in aggregate order: id, child, date, booking time, notes.
        return LunchBooking{id, childId, date, bookedAt, std::move(notes)};
    }
    // A menu day with only a first course and the bread flag set; every other field keeps its
    // default.
    static DailyMenuPlan day(const QString& firstCourse, bool hasBread = false) {
        DailyMenuPlan d;
        d.firstCourse = firstCourse;
        d.hasBread = hasBread;
        return d;
    }
    QList<LunchBooking> bookingsOf(const QString& childId) {
        // Reads the school's bookings for March 2025 and keeps one child's. Every date these tests
        // book through it falls in that month.
        QList<LunchBooking> found;
        for (const auto& b :
             await(service().getLunchBookings(m_school->schoolId, DateWindow::month(QDate(2025, 3, 1)))))
            if (b.childId == childId) found.append(b);
        return found;
    }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    void init() {
        newClient();
        // The rows lie in the spring of 2025: the lists' windows are taken from that day.
        Clock::setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    }
    void cleanup() { dropClient(); }

    // Three upserts for the same child: Monday, then Tuesday, then Monday again with a time on the
    // date. The third replaces the first, so two bookings remain, and Monday's carries the new
    // booking time and notes.
    void bookingUpsertReplacesTheSameChildAndDay() {
        signInAs(m_school->parent);
        const QDateTime monday(QDate(2025, 3, 10), QTime(0, 0));
        const QDateTime tuesday(QDate(2025, 3, 11), QTime(0, 0));
        await(service().upsertLunchBooking(
            m_school->schoolId, booking(u"1741590000000"_s, m_school->anna, monday,
                                        QDateTime(QDate(2025, 3, 9), QTime(18, 0)), u"Senza glutine"_s)));
        await(service().upsertLunchBooking(
            m_school->schoolId, booking(u"1741593600000"_s, m_school->anna, tuesday,
                                        QDateTime(QDate(2025, 3, 9), QTime(18, 5)), std::nullopt)));
        // The same child and Monday again, with a time of day on the date: still the same day.
        const QDateTime rebookedAt(QDate(2025, 3, 10), QTime(8, 15, 30));
        await(service().upsertLunchBooking(m_school->schoolId,
                                           booking(u"1741594000000"_s, m_school->anna,
                                                   QDateTime(QDate(2025, 3, 10), QTime(9, 40)), rebookedAt,
                                                   u"Porzione piccola"_s)));

        // There are two bookings, not three, and the Monday one is found by its midnight date, so
        // the read-back date has no time of day even though 9:40 was sent.
        const QList<LunchBooking> annas = bookingsOf(m_school->anna);
        QCOMPARE(annas.size(), 2);
        const auto onMonday = std::find_if(annas.cbegin(), annas.cend(),
                                           [&](const LunchBooking& b) { return b.date == monday; });
        QVERIFY(onMonday != annas.cend());
        QCOMPARE(onMonday->bookedAt, rebookedAt);
        QCOMPARE(onMonday->notes, u"Porzione piccola"_s);
        // The stored row is the school's, whatever the record carried.
        const QJsonArray stored =
            m_server->rows(u"lunch_bookings"_s, u"child_id=eq.child_anna&date=eq.2025-03-10"_s);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()[u"school_id"_s].toString(), m_school->schoolId);

        await(service().cancelLunchBooking(m_school->anna, QDate(2025, 3, 10)));
        await(service().cancelLunchBooking(m_school->anna, QDate(2025, 3, 10))); // already gone: no error
        // Only Tuesday's booking is left after the cancel.
        QCOMPARE(bookingsOf(m_school->anna).size(), 1);
        QCOMPARE(bookingsOf(m_school->anna).first().date, tuesday);
    }

    // Winter is created before spring, yet spring is listed first, and a plan's weekly map is
    // keyed by the day number as text.
    void menuPlansRoundTripLatestFirst() {
        signInAs(m_school->admin);
        MenuPlan spring{u"plan_spring"_s, m_school->schoolId, QDate(2025, 3, 1), QDate(2025, 5, 31), {}};
        spring.weeklySchedule.insert(u"1"_s, day(u"Pasta al pomodoro"_s, true));
        spring.weeklySchedule.insert(u"3"_s, day(u"Risotto"_s));
        const MenuPlan winter{
            u"plan_winter"_s, m_school->schoolId, QDate(2024, 12, 1), QDate(2025, 2, 28), {}};
        await(service().createMenuPlan(winter));
        await(service().createMenuPlan(spring));

        QList<MenuPlan> plans = await(service().getMenuPlans(m_school->schoolId, kEveryDay));
        QCOMPARE(idsOf(plans), (QStringList{u"plan_spring"_s, u"plan_winter"_s}));
        QCOMPARE(plans.first(), spring);
        // A plan created with an empty weekly map reads back with an empty map.
        QVERIFY(plans.last().weeklySchedule.isEmpty());

        // An update writes the whole weekly map: a day left out is gone, not merged.
        MenuPlan edited = spring;
        edited.weeklySchedule.remove(u"3"_s);
        // operator[] on the existing key 1 edits that day in place before the update.
        edited.weeklySchedule[u"1"_s].sideDish = u"Carote"_s;
        await(service().updateMenuPlan(edited));
        plans = await(service().getMenuPlans(m_school->schoolId, kEveryDay));
        QCOMPARE(plans.first(), edited);

        // Each delete leaves only the other plan listed, and the last one leaves no plan behind.
        await(service().deleteMenuPlan(u"plan_spring"_s));
        QCOMPARE(idsOf(await(service().getMenuPlans(m_school->schoolId, kEveryDay))),
                 QStringList{u"plan_winter"_s});
        await(service().deleteMenuPlan(u"plan_winter"_s));
    }

    // The rows are seeded out of date order, plus one for another school. The educator's list
    // holds only this school's menus, earliest date first, and fields missing from a row read as
    // empty or false.
    void canteenMenusOldestFirst() {
        auto menuRow = [&](const QString& id, const QString& school, const QString& date) {
            return QJsonObject{{u"id"_s, id},
                               {u"school_id"_s, school},
                               {u"date"_s, date},
                               {u"first_course"_s, u"Minestra"_s}};
        };
        m_server->seed(u"canteen_menus"_s,
                       QJsonArray{menuRow(u"m2"_s, m_school->schoolId, u"2025-03-12"_s),
                                  menuRow(u"m1"_s, m_school->schoolId, u"2025-03-10"_s),
                                  menuRow(u"mx"_s, m_school->otherSchoolId, u"2025-03-11"_s)});
        signInAs(m_school->educator);
        const QList<LunchMenu> menus = await(service().getCanteenMenus(m_school->schoolId, kEveryDay));
        QCOMPARE(idsOf(menus), (QStringList{u"m1"_s, u"m2"_s}));
        QCOMPARE(menus.first().firstCourse, u"Minestra"_s);
        QCOMPARE(menus.first().breakfast, QString());
        QVERIFY(!menus.first().hasBread);
        // The provider's list has the same ids in the same order as the service read.
        QCOMPARE(idsOf(value(supabaseCanteenMenusProvider)), (QStringList{u"m1"_s, u"m2"_s}));
    }

    // The bookings list does not wait for the profile: it answers at once with an empty list and
    // reads the school once the profile is there.
    void bookingsDoNotWaitForTheProfile() {
        signInAs(m_school->admin);
        await(service().upsertLunchBooking(
            m_school->schoolId,
            booking(u"1741600000000"_s, m_school->bruno, QDateTime(QDate(2025, 4, 1), QTime(0, 0)),
                    QDateTime(QDate(2025, 3, 31), QTime(9, 0)), std::nullopt)));
        // The clock moves to the day before the booking, so the new client's window contains it.
        Clock::setNow(QDateTime(QDate(2025, 3, 31), QTime(9, 0)));
        newClient(); // a new container: the profile starts loading
        signInAs(m_school->admin);
        QList<int> sizes;
        m_container->listen(supabaseLunchBookingsProvider, this, [&sizes](const auto& v) {
            if (v.isData()) sizes.append(v.value().size());
        });
        QTRY_VERIFY(!sizes.isEmpty() && sizes.last() > 0);
        // The first emission is empty, made before the profile loaded. A later one holds the
        // booking, and by then the profile has been read as data.
        QCOMPARE(sizes.first(), 0);
        QVERIFY(m_container->read(currentUserProfileProvider).isData());
    }

    // The list holds today and the year ahead; the days either side stay on the server.
    void bookingsListHoldsTodayAndTheYearAhead() {
        const QString s = m_school->schoolId;
        const auto row = [&](const QString& id, const QString& date) {
            return QJsonObject{{u"id"_s, id},
                               {u"school_id"_s, s},
                               {u"child_id"_s, m_school->bruno},
                               {u"date"_s, date},
                               {u"booked_at"_s, u"2030-06-01T09:00:00"_s}};
        };
        // Four rows around the window: the day before today, today, the same date a year on, and
        // the day after that.
        m_server->seed(u"lunch_bookings"_s,
                       QJsonArray{row(u"b_yesterday"_s, u"2030-06-09"_s), row(u"b_today"_s, u"2030-06-10"_s),
                                  row(u"b_last_day"_s, u"2031-06-10"_s),
                                  row(u"b_past_the_year"_s, u"2031-06-11"_s)});
        // At 23:30 the window still starts on today's date, so b_today is kept even this late in
        // the day.
        Clock::setNow(QDateTime(QDate(2030, 6, 10), QTime(23, 30)));
        signInAs(m_school->admin);
        QTRY_VERIFY(!value(supabaseLunchBookingsProvider).isEmpty());
        QStringList ids = idsOf(value(supabaseLunchBookingsProvider));
        ids.sort();
        // Today and the same date a year ahead are both included, and the days on either side are
        // not.
        QCOMPARE(ids, (QStringList{u"b_last_day"_s, u"b_today"_s}));
    }

    // In demo mode the profile's school is the demo one. Menu plans and menus answer empty without
    // a single GET, while bookings still send exactly one GET to the backend.
    void demoModeListsStayEmptyButBookingsReadTheBackend() {
        m_container->setState(isDemoModeProvider, true);
        m_container->setState(demoRoleProvider, std::optional<UserRole>(UserRole::admin));
        QCOMPARE(value(currentUserProfileProvider)->schoolId, u"demo_school_123"_s);
        clearLog();
        QVERIFY(value(supabaseMenuPlansProvider).isEmpty());
        QVERIFY(value(supabaseCanteenMenusProvider).isEmpty());
        // requests counts the calls logged since clearLog, by method and table.
        QCOMPARE(requests(u"GET"_s, u"canteen_menu_plans"_s) + requests(u"GET"_s, u"canteen_menus"_s), 0);
        // No demo branch: the demo school's bookings come from the backend (none are readable here).
        QVERIFY(value(supabaseLunchBookingsProvider).isEmpty());
        QCOMPARE(requests(u"GET"_s, u"lunch_bookings"_s), 1);
    }
};

PIMBROOK_TEST_CLASS(CanteenDataTest)
#include "test_canteen_data.moc"
