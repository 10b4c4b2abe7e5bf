/*
 * Tests of the school calendar and school feedback data against a test server, covering the
 * service's insert, update, delete and list calls and the container providers that expose those
 * lists. Each test gets a fresh client with the clock fixed on 5 March 2025, because the list
 * windows are computed from the current time, and signs in as one of the seeded users. The
 * calendar provider is checked to emit before the profile has loaded. In demo mode both lists are
 * empty and nothing is added to the log.
 */
#include "every_day_window.h"
#include "server_test.h"
#include "services/providers/calendar_providers.h"
#include "test_registry.h"

using namespace testsupport;

class CalendarDataTest : public ServerTest {
    Q_OBJECT

    SchoolFeedback feedback(const testsupport::SeededUser& user, int rating, std::optional<QString> comment) {
        // Builds a feedback for the given user. The role text is the parent one only for a PARENT
        // user and the educator one for any other role.
        SchoolFeedback f;
        f.schoolId = m_school->schoolId;
        f.userId = user.id;
        f.userName = u"Test User"_s;
        f.userRole =
            SchoolFeedback::roleText(user.role == u"PARENT"_s ? UserRole::parent : UserRole::educator);
        f.rating = rating;
        f.comment = std::move(comment);
        return f;
    }

private Q_SLOTS:
    // The server starts once for the class, while init and cleanup give each test its own client.
    void initTestCase() { startServer(); }
    void init() {
        newClient();
        // The rows lie in the spring of 2025: the lists' windows are taken from that day.
        Clock::setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    }
    void cleanup() { dropClient(); }

    // Inserts a multi-day closure and a single-day early dismissal with times, reads them back
    // through the service and the provider, then edits one and deletes both.
    void calendarExceptionsRoundTrip() {
        signInAs(m_school->admin);
        SchoolCalendarEvent closure;
        // The closure's id comes from newId while early's is a fixed string, so both id forms go
        // through the round trip.
        closure.id = SchoolCalendarEvent::newId(1735000000000);
        closure.schoolId = m_school->schoolId;
        closure.date = QDateTime(QDate(2025, 12, 24), QTime(0, 0));
        closure.endDate = QDateTime(QDate(2026, 1, 6), QTime(0, 0));
        closure.description = u"Vacanze di Natale"_s;
        SchoolCalendarEvent early;
        early.id = u"cal_early"_s;
        early.schoolId = m_school->schoolId;
        early.date = QDateTime(QDate(2025, 6, 27), QTime(0, 0));
        early.type = CalendarEventType::earlyDismissal;
        early.startTime = QTime(8, 0);
        early.endTime = QTime(12, 5);
        early.isOffsite = true;
        await(service().insertCalendarEvent(closure));
        await(service().insertCalendarEvent(early));

        const QJsonArray stored = m_server->rows(u"school_calendar"_s, u"id=eq.cal_early"_s);
        QVERIFY(stored.first()[u"end_date"_s].isNull()); // a single day has no end date
        // Only the first five characters are compared, so a stored time that carries seconds, such
        // as 12:05:00, still matches.
        QCOMPARE(stored.first()[u"end_time"_s].toString().left(5), u"12:05"_s);

        QList<SchoolCalendarEvent> events =
            await(service().getSchoolCalendarEvents(m_school->schoolId, kEveryDay));
        QCOMPARE(sorted(idsOf(events)), sorted({closure.id, early.id}));
        // Every field reads back equal to what was inserted, including the null end date and the
        // times.
        for (const auto& event : events)
            QCOMPARE(event, event.id == early.id ? early : closure);

        // Switching to a special event clears both times, and the update has to store them as
        // cleared.
        early.type = CalendarEventType::specialEvent;
        early.startTime.reset();
        early.endTime.reset();
        early.description = u"Festa di fine anno"_s;
        await(service().updateCalendarEvent(early));
        await(service().deleteCalendarEvent(closure.id));
        value(currentUserProfileProvider); // the calendar list takes the profile as it is when computed
        // After the closure's delete, only the edited event remains in the provider's list.
        events = value(supabaseSchoolCalendarProvider);
        QCOMPARE(events, QList<SchoolCalendarEvent>{early});
        await(service().deleteCalendarEvent(early.id));
    }

    // Feedbacks come back newest first, so the educator's, submitted second, leads the list.
    void feedbacksNewestFirst() {
        signInAs(m_school->parent);
        await(service().submitSchoolFeedback(feedback(m_school->parent, 4, std::nullopt)));
        QTest::qWait(20); // distinct creation times
        signInAs(m_school->educator);
        await(service().submitSchoolFeedback(feedback(m_school->educator, 5, u"Ottimo lavoro"_s)));

        signInAs(m_school->admin);
        const QList<SchoolFeedback> all = await(service().getSchoolFeedbacks(m_school->schoolId, kEveryDay));
        QCOMPARE(all.size(), 2);
        // The stored role is the text from roleText: EDUCATORE for the educator and GENITORE for
        // the parent.
        QCOMPARE(all.first().userRole, u"EDUCATORE"_s);
        QCOMPARE(all.first().comment, u"Ottimo lavoro"_s);
        QCOMPARE(all.last().userRole, u"GENITORE"_s);
        QVERIFY(!all.last().comment);
        QVERIFY(!all.last().id.isEmpty() && all.last().createdAt.isValid()); // the backend's
        // The provider gives the same list as the direct service read.
        QCOMPARE(value(supabaseFeedbacksProvider), all);
    }

    // The seeded closure lies inside the provider's window. The listener records the size of each
    // data emission: the first is empty because it comes before the profile is known, and a later
    // one holds the row.
    void calendarDoesNotWaitForTheProfile() {
        m_server->seed(u"school_calendar"_s, QJsonArray{QJsonObject{{u"id"_s, u"cal_seeded"_s},
                                                                    {u"school_id"_s, m_school->schoolId},
                                                                    {u"date"_s, u"2025-11-01"_s},
                                                                    {u"type"_s, u"closure"_s}}});
        signInAs(m_school->parent);
        QList<int> sizes;
        m_container->listen(supabaseSchoolCalendarProvider, this, [&sizes](const auto& v) {
            if (v.isData()) sizes.append(v.value().size());
        });
        QTRY_VERIFY(!sizes.isEmpty() && sizes.last() == 1);
        QCOMPARE(sizes.first(), 0);
    }

    // In demo mode with the admin role, both providers answer empty lists and the log stays empty,
    // so no request was made.
    void demoModeListsAreEmpty() {
        signInAs(m_school->admin);
        m_container->setState(isDemoModeProvider, true);
        m_container->setState(demoRoleProvider, std::optional<UserRole>(UserRole::admin));
        clearLog();
        QVERIFY(value(supabaseSchoolCalendarProvider).isEmpty());
        QVERIFY(value(supabaseFeedbacksProvider).isEmpty());
        QVERIFY(m_log.isEmpty());
    }
};

PIMBROOK_TEST_CLASS(CalendarDataTest)
#include "test_calendar_data.moc"
