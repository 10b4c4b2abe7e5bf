/*
 * Runs the therapy-session and appointment-request services and providers against a seeded test
 * server. Four sessions are seeded once for the whole class: three in the test school and one in
 * another. Each test gets a new client with the clock fixed at 24 March 2025, so the date windows
 * include them. Tests sign in as a role, call the service or read a provider, and compare ids,
 * fields, or the number of GET requests logged since clearLog().
 */
#include "every_day_window.h"
#include "server_test.h"
#include "services/data/guarded_write.h"
#include "services/providers/therapy_providers.h"
#include "test_registry.h"

using namespace testsupport;

class TherapyDataTest : public ServerTest {
    Q_OBJECT

    QJsonObject session(const QString& id, const QString& school, const QString& childId,
                        const QString& when) {
        return {{u"id"_s, id},
                {u"school_id"_s, school},
                {u"child_id"_s, childId},
                {u"child_name"_s, u"Bimbo Rossi"_s},
                {u"scheduled_date_time"_s, when}};
    }
    // Any name not listed falls through to the administrator; "admin" in the data rows reaches it
    // this way.
    testsupport::SeededUser userNamed(const QString& name) {
        if (name == u"parent"_s) return m_school->parent;
        if (name == u"parentWithoutClass"_s) return m_school->parentWithoutClass;
        if (name == u"delegate"_s) return m_school->delegate;
        if (name == u"educator"_s) return m_school->educator;
        return m_school->admin;
    }
    // Only id and note vary between calls, so the note both names the request and lets
    // storedRequest find it again. Status, time and reason are left unset; the stored row comes
    // back pending with none of them.
    AppointmentRequest request(const QString& note) {
        AppointmentRequest r;
        r.id = u"app_"_s + note; // the form's id, stored as sent
        r.schoolId = m_school->schoolId;
        r.parentId = m_school->parent.id;
        r.parentName = u"Test Parent"_s;
        r.childName = u"Anna Rossi"_s;
        r.educatorId = m_school->educator.id;
        r.educatorName = u"Test Educator"_s;
        r.note = note;
        return r;
    }
    // Reads all of the school's requests as the signed-in user and returns the first one with that
    // note. Throws std::runtime_error when none matches.
    AppointmentRequest storedRequest(const QString& note) {
        for (const auto& r : await(service().getAppointmentRequests(m_school->schoolId, kEveryDay)))
            if (r.note == note) return r;
        throw std::runtime_error("request not found");
    }

private Q_SLOTS:
    void initTestCase() {
        startServer();
        // t_carlo belongs to another school, so it must never appear in this school's lists.
        m_server->seed(
            u"therapy_appointments"_s,
            QJsonArray{
                session(u"t_anna_old"_s, m_school->schoolId, m_school->anna, u"2025-02-03T10:00:00"_s),
                session(u"t_bruno"_s, m_school->schoolId, m_school->bruno, u"2025-03-01T09:00:00"_s),
                session(u"t_anna_new"_s, m_school->schoolId, m_school->anna, u"2025-03-17T10:00:00"_s),
                session(u"t_carlo"_s, m_school->otherSchoolId, m_school->carlo, u"2025-03-20T10:00:00"_s)});
    }
    void init() {
        newClient();
        // The sessions lie in the spring of 2025: the lists' windows are taken from a few days later.
        Clock::setNow(QDateTime(QDate(2025, 3, 24), QTime(10, 0)));
    }
    void cleanup() { dropClient(); }

    void schoolAndChildSessionsLatestFirst() {
        signInAs(m_school->admin);
        const QStringList school{u"t_anna_new"_s, u"t_bruno"_s, u"t_anna_old"_s};
        // Latest first: 17 March, 1 March, 3 February. t_carlo is kept out by the school filter.
        QCOMPARE(idsOf(await(service().getTherapyAppointments(m_school->schoolId, kEveryDay))), school);
        // An empty child id gives the same whole-school list as passing no child id.
        QCOMPARE(idsOf(await(service().getTherapyAppointments(m_school->schoolId, kEveryDay, QString()))),
                 school);
        QCOMPARE(
            idsOf(await(service().getTherapyAppointments(m_school->schoolId, kEveryDay, m_school->anna))),
            (QStringList{u"t_anna_new"_s, u"t_anna_old"_s}));
        QCOMPARE(idsOf(value(supabaseTherapyAppointmentsProvider)), school);
        QCOMPARE(idsOf(value(supabaseChildTherapiesProvider(m_school->bruno))), QStringList{u"t_bruno"_s});

        // first() is the latest session, t_anna_new, hence 17 March at 10:00.
        const TherapyAppointment read =
            await(service().getTherapyAppointments(m_school->schoolId, kEveryDay)).first();
        QCOMPARE(read.status, TherapyStatus::scheduled); // the backend's default
        QCOMPARE(read.notes, QString());                 // null reads as empty
        QCOMPARE(read.scheduledDateTime, QDateTime(QDate(2025, 3, 17), QTime(10, 0)));
    }

    // Sessions of the children the user heads or guards; only one lookup when there are none. A delegate,
    // though Anna's guardian, is shown none: the server keeps therapy to the family's parents.
    void parentSessions_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("sessions");
        QTest::addColumn<int>("sessionReads");
        QTest::newRow("parent") << u"parent"_s << QStringList{u"t_anna_new"_s, u"t_anna_old"_s} << 1;
        QTest::newRow("delegate, a guardian") << u"delegate"_s << QStringList{} << 1;
        QTest::newRow("other family") << u"parentWithoutClass"_s << QStringList{u"t_bruno"_s} << 1;
        QTest::newRow("no children of their own") << u"admin"_s << QStringList{} << 0;
    }
    void parentSessions() {
        QFETCH(QString, user);
        QFETCH(QStringList, sessions);
        QFETCH(int, sessionReads);
        signInAs(userNamed(user));
        // Cleared after sign-in, so the counts below cover only this one fetch. The provider is
        // read only after the counts are checked.
        clearLog();
        QCOMPARE(idsOf(await(service().getParentTherapyAppointments(userNamed(user).id, kEveryDay))),
                 sessions);
        // The children lookup runs for every user. For the admin it finds none, and the session
        // read is skipped, as the 0 in that data row expects.
        QCOMPARE(requests(u"GET"_s, u"children"_s), 1);
        QCOMPARE(requests(u"GET"_s, u"therapy_appointments"_s), sessionReads);
        QCOMPARE(idsOf(value(supabaseParentTherapiesProvider)), sessions);
    }

    void therapyLifecycle() {
        signInAs(m_school->admin);
        TherapyAppointment added;
        added.id = u"ses_logopedia"_s;
        added.schoolId = m_school->schoolId;
        added.childId = m_school->bruno;
        added.childName = u"Bruno Rossi"_s;
        // 2 April is later than t_bruno's 1 March, so this session comes first in Bruno's
        // newest-first list.
        added.scheduledDateTime = QDateTime(QDate(2025, 4, 2), QTime(11, 30));
        added.notes = u"Logopedia"_s;
        await(service().addTherapyAppointment(added));
        const QList<TherapyAppointment> brunos =
            await(service().getTherapyAppointments(m_school->schoolId, kEveryDay, m_school->bruno));
        // The new session plus the seeded t_bruno.
        QCOMPARE(brunos.size(), 2);
        const TherapyAppointment stored = brunos.first();
        QCOMPARE(stored.id, u"ses_logopedia"_s);
        QCOMPARE(stored.notes, u"Logopedia"_s);
        QCOMPARE(stored.scheduledDateTime, added.scheduledDateTime);

        // Bruno's family's parent marks the session absent, so it is no longer scheduled.
        signInAs(m_school->parentWithoutClass);
        await(service().updateTherapyStatus(stored.id, u"absent"_s));
        QCOMPARE(await(service().getParentTherapyAppointments(m_school->parentWithoutClass.id, kEveryDay))
                     .first()
                     .status,
                 TherapyStatus::absent);

        // A session answered meanwhile is kept: only a still scheduled one is deleted.
        signInAs(m_school->admin);
        QVERIFY_THROWS_EXCEPTION(StaleWriteError, await(service().deleteTherapyAppointment(stored.id)));
        // The row is still on the server after the refused delete.
        QCOMPARE(m_server->rows(u"therapy_appointments"_s, u"id=eq."_s + stored.id).size(), 1);
        // Reuses the same object with a new id, one week later (9 April), so this session is now
        // Bruno's newest and first in the list.
        added.id = u"ses_next_week"_s;
        added.scheduledDateTime = added.scheduledDateTime.addDays(7);
        await(service().addTherapyAppointment(added));
        const QString next =
            await(service().getTherapyAppointments(m_school->schoolId, kEveryDay, m_school->bruno))
                .first()
                .id;
        QVERIFY(next != stored.id);
        // This session is still scheduled, so the delete goes through.
        await(service().deleteTherapyAppointment(next));
        // Left are the absent 2 April session and then t_bruno of 1 March.
        QCOMPARE(
            idsOf(await(service().getTherapyAppointments(m_school->schoolId, kEveryDay, m_school->bruno))),
            (QStringList{stored.id, u"t_bruno"_s}));
    }

    void requestLifecycle() {
        signInAs(m_school->parent);
        await(service().addAppointmentRequest(request(u"Inserimento"_s)));
        QTest::qWait(20); // distinct creation times, for the newest-first order below
        await(service().addAppointmentRequest(request(u"Pagella"_s)));
        signInAs(m_school->educator);
        // Read back while signed in as the educator; the stored id is the one the form sent.
        AppointmentRequest first = storedRequest(u"Inserimento"_s);
        QCOMPARE(first.id, u"app_Inserimento"_s);
        QCOMPARE(first.status, AppointmentStatus::pending);
        QVERIFY(!first.scheduledDateTime && !first.cancellationReason);

        // Confirm with a time, then decline: a confirmed request is canceled and keeps its time.
        const QDateTime meeting(QDate(2025, 4, 7), QTime(16, 15));
        // Arguments are the id, the status the caller last read, the new status, and an optional
        // time; a decline also passes a reason.
        await(
            service().updateAppointmentStatus(first.id, first.status, AppointmentStatus::confirmed, meeting));
        // Read again so the decline passes the current confirmed status; declinedStatus then
        // yields canceled, as checked below.
        first = storedRequest(u"Inserimento"_s);
        await(service().updateAppointmentStatus(first.id, first.status,
                                                AppointmentRequest::declinedStatus(first.status),
                                                std::nullopt, u"Malattia"_s));
        first = storedRequest(u"Inserimento"_s);
        QCOMPARE(first.status, AppointmentStatus::canceled);
        QCOMPARE(first.scheduledDateTime, meeting);
        QCOMPARE(first.cancellationReason, u"Malattia"_s);

        // Declining a pending request rejects it.
        AppointmentRequest second = storedRequest(u"Pagella"_s);
        // declinedStatus of a pending request gives rejected, and no time was ever set.
        await(service().updateAppointmentStatus(second.id, second.status,
                                                AppointmentRequest::declinedStatus(second.status),
                                                std::nullopt, u"Agenda piena"_s));
        second = storedRequest(u"Pagella"_s);
        QCOMPARE(second.status, AppointmentStatus::rejected);
        QVERIFY(!second.scheduledDateTime);

        // Newest first; the parent's own list is narrowed by parent id.
        QCOMPARE(idsOf(value(supabaseAppointmentRequestsProvider)), (QStringList{second.id, first.id}));
        // Narrowed to the delegate's id, who made no requests, so the list is empty.
        QVERIFY(await(service().getAppointmentRequests(m_school->schoolId, kEveryDay, m_school->delegate.id))
                    .isEmpty());
        signInAs(m_school->parent);
        QCOMPARE(idsOf(value(supabaseParentAppointmentsProvider)), (QStringList{second.id, first.id}));
    }

    void demoModeNeverCallsTheBackend() {
        // Demo mode and its role are set straight in the container state, with no sign-in.
        m_container->setState(isDemoModeProvider, true);
        m_container->setState(demoRoleProvider, std::optional<UserRole>(UserRole::parent));
        clearLog();
        QVERIFY(value(supabaseTherapyAppointmentsProvider).isEmpty());
        QVERIFY(value(supabaseParentTherapiesProvider).isEmpty());
        QVERIFY(value(supabaseChildTherapiesProvider(u"child_1"_s)).isEmpty());
        QVERIFY(value(supabaseAppointmentRequestsProvider).isEmpty());
        QVERIFY(value(supabaseParentAppointmentsProvider).isEmpty());
        // The log was cleared just before, so an empty log means none of the five providers sent a
        // request.
        QVERIFY(m_log.isEmpty());
    }
};

PIMBROOK_TEST_CLASS(TherapyDataTest)
#include "test_therapy_data.moc"
