// Staff clock records and locker notes against the in-process server.

#include "every_day_window.h"
#include "server_test.h"
#include "services/providers/attendance_providers.h"
#include "supabase/supabase_error.h"
#include "test_registry.h"

using namespace testsupport;

namespace {

// Builds one educator_attendance row as the server stores it; times are written as local ISO text
// with no offset.
QJsonObject clockRow(const QString& id, const QString& school, const QString& educator, const QString& at,
                     const QString& type) {
    return {{u"id"_s, id},
            {u"school_id"_s, school},
            {u"educator_id"_s, educator},
            {u"timestamp"_s, at},
            {u"type"_s, type}};
}

} // namespace

class AttendanceLockersTest : public ServerTest {
    Q_OBJECT

private:
    // Every note made here belongs to child anna, carries the educator's id and is dated 5 March
    // 2025 at 08:15; callers change the fields they need.
    LockerNote note(const QString& id) const {
        LockerNote n;
        n.id = id;
        n.childId = m_school->anna;
        n.educatorId = m_school->educator.id;
        n.note = u"Pannolini"_s;
        n.dateAdded = QDateTime(QDate(2025, 3, 5), QTime(8, 15));
        return n;
    }
    // Reads the row straight from the server, so the check does not go through the signed-in
    // user's access; an empty object when no row has this id.
    QJsonObject storedNote(const QString& id) {
        const QJsonArray rows = m_server->rows(u"locker_notes"_s, u"id=eq."_s + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }

private Q_SLOTS:
    void initTestCase() {
        startServer();
        const QString s = m_school->schoolId;
        const QString edu = m_school->educator.id, idle = m_school->idleEducator.id;
        // a0 falls just before midnight of the day before a1, a3 belongs to the idle educator and
        // a4 to another school, so each of them is left out by one filter below.
        m_server->seed(u"educator_attendance"_s,
                       QJsonArray{clockRow(u"a0"_s, s, edu, u"2025-03-02T23:59:00"_s, u"exit"_s),
                                  clockRow(u"a1"_s, s, edu, u"2025-03-03T08:00:00"_s, u"entry"_s),
                                  clockRow(u"a2"_s, s, edu, u"2025-03-03T16:00:00"_s, u"exit"_s),
                                  clockRow(u"a3"_s, s, idle, u"2025-03-04T07:45:00"_s, u"entry"_s),
                                  clockRow(u"a4"_s, m_school->otherSchoolId, u"someone"_s,
                                           u"2025-03-05T08:00:00"_s, u"entry"_s)});
    }
    void init() { newClient(); }
    void cleanup() { dropClient(); }

    void clockRecordsNewestFirst() {
        // With "now" at noon on 3 March, the whole register leaves out a0 (2 March) and a4
        // (another school), and lists a3 (4 March) first.
        Clock::setNow(QDateTime(QDate(2025, 3, 3), QTime(12, 0)));
        signInAs(m_school->admin);
        // The whole register holds today on (DateWindow::schoolLists); one educator's log all of it.
        const auto all = value(supabaseAllEducatorAttendanceProvider);
        QCOMPARE(idsOf(all), (QStringList{u"a3"_s, u"a2"_s, u"a1"_s}));
        QCOMPARE(all.at(1).type, AttendanceType::exit);
        QCOMPARE(all.at(1).timestamp, QDateTime(QDate(2025, 3, 3), QTime(16, 0)));
        // One educator's log keeps a0 from the day before but leaves out a3, which belongs to the
        // idle educator.
        QCOMPARE(idsOf(value(supabaseEducatorAttendanceProvider(m_school->educator.id))),
                 (QStringList{u"a2"_s, u"a1"_s, u"a0"_s}));
        // A view of one day asks for that day.
        const auto day = await(
            service().getAllEducatorAttendances(m_school->schoolId, DateWindow::day(QDate(2025, 3, 2))));
        // Only a0 falls on 2 March, a minute before midnight.
        QCOMPARE(idsOf(day), QStringList{u"a0"_s});
    }

    void demoModeEmptiesOnlyTheWholeRegister() {
        // A client whose server is gone: whatever calls the backend fails.
        auto deadServer = std::make_unique<testsupport::TestServer>();
        auto deadClient = clientFor(*deadServer);
        deadServer.reset();
        m_container->setState(supabaseClientProvider, deadClient);
        m_container->setState(isDemoModeProvider, true);
        m_container->setState(demoRoleProvider, std::optional<UserRole>(UserRole::educator));
        // The whole register comes back empty here, with no NetworkError, while the two providers
        // below do throw one.
        QVERIFY(value(supabaseAllEducatorAttendanceProvider).isEmpty());
        // One educator's log and the locker notes have no demo branch: they go to the backend.
        QVERIFY_THROWS_EXCEPTION(supabase::NetworkError,
                                 value(supabaseEducatorAttendanceProvider(u"edu_1"_s)));
        QVERIFY_THROWS_EXCEPTION(supabase::NetworkError, value(supabaseLockerNotesProvider));
    }

    void lockerNotesBeforeTheProfileAreEmptyNotLoading() {
        signInAs(m_school->educator);
        // The note goes in before the listener is set up, so its absence from the first value can
        // only come from the profile not having been read yet.
        await(service().insertLockerNote(m_school->schoolId, note(u"n_wait"_s)));
        std::vector<QStringList> seen;
        // Only values that hold data are recorded; loading and error states are skipped.
        m_container->listen(supabaseLockerNotesProvider, this, [&seen](const auto& v) {
            if (v.isData()) seen.push_back(idsOf(v.value()));
        });
        // The first settled value comes before the profile is read, then the notes follow it.
        QTRY_VERIFY(!seen.empty());
        // The first value is an empty list, not a loading state that never settles.
        QCOMPARE(seen.front(), QStringList());
        QTRY_COMPARE(seen.back(), QStringList{u"n_wait"_s});
        await(service().deleteLockerNote(u"n_wait"_s));
    }

    void updateWritesOnlyTheGivenFlags_data() {
        QTest::addColumn<QString>("who");
        // An invalid QVariant stands for a flag that is not given and turns into std::nullopt in
        // the update below.
        QTest::addColumn<QVariant>("brought"); // invalid: not given
        QTest::addColumn<QVariant>("resolved");
        QTest::addColumn<bool>("storedBrought");
        QTest::addColumn<bool>("storedResolved");
        QTest::addColumn<bool>("refused");
        QTest::newRow("parent marks as brought")
            << u"parent"_s << QVariant(true) << QVariant() << true << false << false;
        QTest::newRow("educator confirms")
            << u"educator"_s << QVariant() << QVariant(true) << false << true << false;
        // An administrator may set only is_resolved: sent as one update, the refusal writes neither.
        QTest::newRow("both in one update")
            << u"admin"_s << QVariant(true) << QVariant(true) << false << false << true;
        // A delegate may change nothing, but with no flag no request goes out to be refused.
        QTest::newRow("neither: nothing is sent")
            << u"delegate"_s << QVariant() << QVariant() << false << false << false;
    }
    void updateWritesOnlyTheGivenFlags() {
        QFETCH(QString, who);
        QFETCH(QVariant, brought);
        QFETCH(QVariant, resolved);
        QFETCH(bool, storedBrought);
        QFETCH(bool, storedResolved);
        QFETCH(bool, refused);
        // The note is always made by the educator, whoever updates it afterwards.
        signInAs(m_school->educator);
        await(service().insertLockerNote(m_school->schoolId, note(u"n_flags"_s)));
        const QJsonObject inserted = storedNote(u"n_flags"_s);
        QCOMPARE(inserted.value(u"school_id"_s), QJsonValue(m_school->schoolId));
        QCOMPARE(inserted.value(u"is_resolved"_s), QJsonValue(false));

        // Any name not listed falls through to the educator.
        const testsupport::SeededUser user = who == u"parent"_s     ? m_school->parent
                                             : who == u"admin"_s    ? m_school->admin
                                             : who == u"delegate"_s ? m_school->delegate
                                                                    : m_school->educator;
        signInAs(user);
        // A valid QVariant becomes that bool and an invalid one becomes std::nullopt, which leaves
        // the flag out of the update.
        const auto flag = [](const QVariant& v) {
            return v.isValid() ? std::optional<bool>(v.toBool()) : std::nullopt;
        };
        // A refused update has to throw a PostgrestError; the stored flags are checked in both
        // branches.
        if (refused)
            QVERIFY_THROWS_EXCEPTION(
                supabase::PostgrestError,
                await(service().updateLockerNote(u"n_flags"_s, flag(brought), flag(resolved))));
        else
            await(service().updateLockerNote(u"n_flags"_s, flag(brought), flag(resolved)));

        const QJsonObject stored = storedNote(u"n_flags"_s);
        QCOMPARE(stored.value(u"is_brought_by_parent"_s).toBool(), storedBrought);
        QCOMPARE(stored.value(u"is_resolved"_s).toBool(), storedResolved);
        // The note is read back as the educator through the service, so the check covers how the
        // row is mapped into LockerNote as well as what was stored.
        signInAs(m_school->educator);
        const auto notes = await(service().getLockerNotes(m_school->schoolId, kEveryDay));
        QCOMPARE(idsOf(notes), QStringList{u"n_flags"_s});
        QCOMPARE(notes.first().isBroughtByParent, storedBrought);
        QCOMPARE(notes.first().isResolved, storedResolved);
        // A brought or resolved note is the locker's history, which no page deletes: the service key clears
        // it.
        m_server->send("DELETE", u"/rest/v1/locker_notes?id=eq.n_flags"_s,
                       m_server->headersFor(m_server->serviceKey()));
        QVERIFY(storedNote(u"n_flags"_s).isEmpty());
    }

    void lockerNotesNewestFirstAndReadBackEqual() {
        signInAs(m_school->educator);
        LockerNote older = note(u"n_old"_s);
        // The older note is dated 1 February 2025 and the newer keeps 5 March from note(), so
        // newest first gives newer, then older.
        older.dateAdded = QDateTime(QDate(2025, 2, 1), QTime(9, 0));
        LockerNote newer = note(u"n_new"_s);
        newer.note = u"Cambio completo"_s;
        await(service().insertLockerNote(m_school->schoolId, older));
        await(service().insertLockerNote(m_school->schoolId, newer));
        // The lists are compared as whole objects, so every field has to read back equal to what
        // was inserted.
        QCOMPARE(await(service().getLockerNotes(m_school->schoolId, kEveryDay)),
                 (QList<LockerNote>{newer, older}));
        await(service().deleteLockerNote(u"n_old"_s));
        await(service().deleteLockerNote(u"n_new"_s));
    }
};

PIMBROOK_TEST_CLASS(AttendanceLockersTest)
#include "test_attendance_lockers.moc"
