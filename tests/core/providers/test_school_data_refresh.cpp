/*
 * Checks that one school-wide refresh reloads exactly the providers it should, each once, and
 * leaves the rest alone. Each test signs in and registers providers through track(), whose
 * listener records, per name, whether the provider holds a settled value and how often it went
 * back to loading after settling. settleThenRefresh() must run after every track() call. It waits
 * for all tracks to settle, zeroes the counters and the request log, and then invalidates all
 * data, so the later asserts see only the reloads and requests of that one refresh.
 */
#include "server_test.h"
#include "services/providers/announcement_providers.h"
#include "services/providers/attendance_providers.h"
#include "services/providers/calendar_providers.h"
#include "services/providers/canteen_providers.h"
#include "services/providers/chat_providers.h"
#include "services/providers/diary_providers.h"
#include "services/providers/fee_providers.h"
#include "services/providers/people_providers.h"
#include "services/providers/school_data_refresh.h"
#include "services/providers/therapy_providers.h"
#include "settle.h"
#include "test_registry.h"

#include <QMap>

using namespace testsupport;

class SchoolDataRefreshTest : public ServerTest {
    Q_OBJECT

    struct Track {
        bool settled = false; // holds a value and nothing is pending
        int reloads = 0;      // times it started computing again after it had settled
    };
    // Keyed by the name passed to track(). QMap keeps its keys sorted, so iteration, and with it
    // reloaded(), runs in alphabetical order.
    QMap<QString, Track> m_tracks;

    // Inserting replaces any earlier entry of the same name with a fresh Track. A reload counts
    // only on a loading state that follows a settled one, so the first load after sign-in, or a
    // second loading emission while already loading, adds nothing. A state that is neither loading
    // nor holding a value leaves the track unsettled.
    template <typename P> void track(const QString& name, const P& provider) {
        m_tracks.insert(name, Track{});
        m_container->listen(provider, this, [this, name](const auto& v) {
            Track& t = m_tracks[name];
            if (v.isLoading() && t.settled) ++t.reloads;
            t.settled = !v.isLoading() && v.hasValue();
        });
    }
    // True on an empty map, so a test with nothing tracked counts as settled at once.
    bool allSettled() const {
        for (const auto& t : m_tracks)
            if (!t.settled) return false;
        return true;
    }
    // Walks the map in key order, so the result is already sorted; the comparison with
    // sorted(refreshed) relies on that.
    QStringList reloaded() const {
        QStringList names;
        for (auto it = m_tracks.cbegin(); it != m_tracks.cend(); ++it)
            if (it->reloads > 0) names.append(it.key());
        return names;
    }
    // Reads of the signed-in user's own profile (by id) in the request log.
    int profileReads() const {
        int count = 0;
        for (const auto& line : m_log)
            if (line.startsWith(u"GET /rest/v1/profiles?select=…&id=… "_s)) ++count;
        return count;
    }

    // Waits for every tracked provider to settle (lists that took the profile before it had arrived
    // settle once more after it), forgets the reloads and the log so far, and runs one refresh.
    bool settleThenRefresh() {
        // Allows 10 seconds for the first loads. A false return makes the caller's QVERIFY fail
        // instead of refreshing half-loaded data.
        if (!QTest::qWaitFor([this] { return allSettled(); }, 10000)) return false;
        testsupport::settle(*m_server);
        // Lists that started again during the settle just above are waited for here; their reloads
        // are zeroed below, so they are not counted as the refresh's.
        if (!QTest::qWaitFor([this] { return allSettled(); }, 5000)) return false;
        for (auto& t : m_tracks)
            t.reloads = 0;
        // The log is cleared before invalidating, so every request logged afterwards belongs to
        // the refresh.
        clearLog();
        invalidateAllSupabaseData(*m_container);
        return true;
    }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    void init() { newClient(); }
    void cleanup() {
        // Each test starts with an empty map, so tracks from an earlier test never add to its
        // counts.
        m_tracks.clear();
        dropClient();
    }

    // All 27 school lists (every family instance tracked) reload; the signed-in profile, one educator's
    // own attendance log and the unread-chat counters are left alone.
    void reloadsEverySchoolListButNotTheProfile() {
        signInAs(m_school->admin);
        // Sorted only at the comparison, so the order written here does not matter.
        const QStringList refreshed{u"currentSchoolTenant"_s,
                                    u"parents"_s,
                                    u"pendingUsers"_s,
                                    u"children"_s,
                                    u"classes"_s,
                                    u"educators"_s,
                                    u"allEducatorAttendance"_s,
                                    u"dailyEvents(school)"_s,
                                    u"dailyEvents(anna)"_s,
                                    u"announcements"_s,
                                    u"schoolDocuments"_s,
                                    u"documentSubmissions(doc)"_s,
                                    u"documentSubmissionCount(doc)"_s,
                                    u"canteenMenus"_s,
                                    u"menuPlans"_s,
                                    u"lunchBookings"_s,
                                    u"lockerNotes"_s,
                                    u"childLockerNotes(anna)"_s,
                                    u"schoolFees"_s,
                                    u"feeTemplates"_s,
                                    u"feeAutomations"_s,
                                    u"schoolCalendar"_s,
                                    u"appointmentRequests"_s,
                                    u"parentAppointments"_s,
                                    u"therapyAppointments"_s,
                                    u"childTherapies(anna)"_s,
                                    u"childTherapies(bruno)"_s,
                                    u"parentTherapies"_s,
                                    u"feedbacks"_s};
        track(u"currentSchoolTenant"_s, currentSchoolTenantProvider);
        track(u"parents"_s, supabaseParentsProvider);
        track(u"pendingUsers"_s, supabasePendingUsersProvider);
        track(u"children"_s, supabaseChildrenProvider);
        track(u"classes"_s, supabaseClassesProvider);
        track(u"educators"_s, supabaseEducatorsProvider);
        track(u"allEducatorAttendance"_s, supabaseAllEducatorAttendanceProvider);
        track(u"dailyEvents(school)"_s, supabaseDailyEventsProvider(std::optional<QString>()));
        track(u"dailyEvents(anna)"_s, supabaseDailyEventsProvider(std::optional<QString>(m_school->anna)));
        track(u"announcements"_s, supabaseAnnouncementsProvider);
        track(u"schoolDocuments"_s, supabaseSchoolDocumentsProvider);
        track(u"documentSubmissions(doc)"_s, supabaseDocumentSubmissionsProvider(u"doc_1"_s));
        track(u"documentSubmissionCount(doc)"_s, supabaseDocumentSubmissionCountProvider(u"doc_1"_s));
        track(u"canteenMenus"_s, supabaseCanteenMenusProvider);
        track(u"menuPlans"_s, supabaseMenuPlansProvider);
        track(u"lunchBookings"_s, supabaseLunchBookingsProvider);
        track(u"lockerNotes"_s, supabaseLockerNotesProvider);
        track(u"childLockerNotes(anna)"_s, supabaseChildLockerNotesProvider(m_school->anna));
        track(u"schoolFees"_s, supabaseSchoolFeesProvider);
        track(u"feeTemplates"_s, supabaseFeeTemplatesProvider);
        track(u"feeAutomations"_s, supabaseFeeAutomationsProvider);
        track(u"schoolCalendar"_s, supabaseSchoolCalendarProvider);
        track(u"appointmentRequests"_s, supabaseAppointmentRequestsProvider);
        track(u"parentAppointments"_s, supabaseParentAppointmentsProvider);
        track(u"therapyAppointments"_s, supabaseTherapyAppointmentsProvider);
        track(u"childTherapies(anna)"_s, supabaseChildTherapiesProvider(m_school->anna));
        track(u"childTherapies(bruno)"_s, supabaseChildTherapiesProvider(m_school->bruno));
        track(u"parentTherapies"_s, supabaseParentTherapiesProvider);
        track(u"feedbacks"_s, supabaseFeedbacksProvider);
        // Left alone.
        track(u"profile"_s, currentUserProfileProvider);
        track(u"educatorAttendance(own)"_s, supabaseEducatorAttendanceProvider(m_school->educator.id));
        track(u"unreadChatMap"_s, unreadChatMapProvider);
        track(u"hasUnreadChats"_s, hasUnreadChatsProvider);
        QVERIFY(settleThenRefresh());
        // Waits for at least as many reloads as expected, then lets the server settle. Any extra
        // reload, such as one from the four providers left alone, then shows up in the exact
        // comparison that follows.
        QTRY_VERIFY_WITH_TIMEOUT(allSettled() && reloaded().size() >= refreshed.size(), 10000);
        testsupport::settle(*m_server);
        QCOMPARE(reloaded(), sorted(refreshed));
        // The log was cleared just before the refresh, so zero here means the refresh itself never
        // fetched the profile.
        QCOMPARE(profileReads(), 0);
        // Every list was read again from the backend.
        for (const QString& table : {u"school_tenants"_s,       u"children"_s,
                                     u"school_classes"_s,       u"educator_classes"_s,
                                     u"educator_attendance"_s,  u"daily_events"_s,
                                     u"announcements"_s,        u"school_documents"_s,
                                     u"document_submissions"_s, u"locker_notes"_s,
                                     u"canteen_menus"_s,        u"canteen_menu_plans"_s,
                                     u"lunch_bookings"_s,       u"school_fees"_s,
                                     u"school_fee_templates"_s, u"school_fee_automations"_s,
                                     u"school_calendar"_s,      u"appointment_requests"_s,
                                     u"therapy_appointments"_s, u"school_feedbacks"_s})
            QVERIFY2(requests(u"GET"_s, table) > 0, qPrintable(table));
    }

    // One refresh reads each list once, also where one role's list is worked out from another's (an
    // educator's classes from the staff list, a parent's from the children).
    void oneTickReadsEachListOnce_data() {
        QTest::addColumn<QString>("role");
        // The staff list attaches each educator's classes from a read of its own; an administrator's and a
        // parent's class list is a second provider reading them.
        QTest::addColumn<int>("classReads");
        QTest::newRow("educator") << u"educator"_s << 1;
        QTest::newRow("parent") << u"parent"_s << 2;
        QTest::newRow("admin") << u"admin"_s << 2;
    }
    void oneTickReadsEachListOnce() {
        QFETCH(QString, role);
        QFETCH(int, classReads);
        // Any role other than educator or parent falls through to the administrator.
        signInAs(role == u"educator"_s ? m_school->educator
                 : role == u"parent"_s ? m_school->parent
                                       : m_school->admin);
        track(u"children"_s, supabaseChildrenProvider);
        track(u"classes"_s, supabaseClassesProvider);
        track(u"educators"_s, supabaseEducatorsProvider);
        QVERIFY(settleThenRefresh());
        // Exactly three names in reloaded() means each of the three tracked providers started
        // again at least once.
        QTRY_VERIFY_WITH_TIMEOUT(allSettled() && reloaded().size() == 3, 10000);
        testsupport::settle(*m_server);
        // Each of these tables must be read exactly once. On failure, the whole request log is
        // printed with the table name.
        for (const QString& table : {u"children"_s, u"profiles"_s, u"educator_classes"_s})
            QVERIFY2(requests(u"GET"_s, table) == 1, qPrintable(table + u": "_s + m_log.join(u"\n"_s)));
        QCOMPARE(requests(u"GET"_s, u"school_classes"_s), classReads);
        // A count of 1 for each name catches a provider that computed twice in one refresh, for
        // instance once before and once after another list it reads has reloaded.
        for (auto it = m_tracks.cbegin(); it != m_tracks.cend(); ++it)
            QVERIFY2(it->reloads == 1, qPrintable(it.key()));
    }
};

PIMBROOK_TEST_CLASS(SchoolDataRefreshTest)
#include "test_school_data_refresh.moc"
