// Rows whose state decides whether they may go, through the app's own calls against the in-process server:
// a person deleted leaves no child naming them (so the family's later writes keep working), a rejection
// removes only an account still waiting, and a locker note goes only while it is open.

#include "diary_rows.h"
#include "models/locker_note.h"
#include "server_test.h"
#include "services/data/family_members.h"
#include "services/data/guarded_write.h"
#include "services/data/supabase_auth_service.h"
#include "services/data/supabase_data_service.h"
#include "services/rules/child_enrollment.h"
#include "supabase/supabase_error.h"
#include "test_registry.h"

#include <QJsonArray>

using namespace testsupport;

class PersonDeletionTest : public ServerTest {
    Q_OBJECT

private:
    // The Bianchi family: Elena heads Lia; Marco, the second parent, and Pia, a delegate, are guardians.
    SeededUser m_elena, m_marco, m_pia, m_otherAdmin;
    int m_people = 0;

    QString school() const { return m_school->schoolId; }
    SeededUser person(const QString& role, bool approved = true) {
        return m_server->createUser(school(), role, u"persona%1@bianchi.it"_s.arg(++m_people),
                                    u"password123"_s, approved);
    }
    QJsonObject row(const QString& table, const QString& id) {
        const QJsonArray rows = m_server->rows(table, u"id=eq."_s + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    QStringList guardiansOf(const QString& childId) {
        QStringList ids;
        for (const auto& value : row(u"children"_s, childId).value(u"guardian_ids"_s).toArray())
            ids.append(value.toString());
        return ids;
    }
    void seedChild(const QString& id, const QString& parent, const QStringList& guardians) {
        m_server->seed(u"children"_s,
                       QJsonArray{FixtureSchool::childRow(id, school(), parent, guardians, {}, id)});
    }
    void seedDiary(const QString& id, const QString& childId) {
        m_server->seed(u"daily_events"_s,
                       QJsonArray{testsupport::diaryRow(
                           id, school(), childId, QDateTime(QDate(2025, 3, 4), QTime(12, 0)), u"meal"_s,
                           u"Pranzo"_s, {.description = u"Tutto"_s, .author = m_school->admin.id})});
    }
    QList<ChildProfile> familyOf(const QString& headId) {
        QList<ChildProfile> family;
        for (const ChildProfile& c : await(service().getChildren(school())))
            if (c.parentId == headId) family.append(c);
        return family;
    }
    template <typename T> static supabase::PostgrestError refusal(QCoro::Task<T>&& task) {
        try {
            await(std::move(task));
        } catch (const supabase::PostgrestError& error) {
            return error;
        }
        return {0, {}, {}};
    }

private Q_SLOTS:
    void initTestCase() {
        startServer();
        m_otherAdmin = m_server->createUser(school(), u"ADMIN"_s, u"segreteria2@girasoli.it"_s);
    }
    void init() {
        newClient();
        m_elena = person(u"PARENT"_s);
        m_marco = person(u"PARENT"_s);
        m_pia = person(u"DELEGATE"_s);
        seedChild(u"lia"_s, m_elena.id, {m_elena.id, m_marco.id, m_pia.id});
    }
    void cleanup() { dropClient(); }

    // The families page deletes the second parent: the family's later writes, each as the app makes them,
    // still go through, since no child names someone who is gone.
    void deletedGuardianLeavesEveryChild() {
        seedChild(u"teo"_s, m_elena.id, {m_elena.id, m_marco.id});
        signInAs(m_school->admin);
        await(service().deleteParent(m_marco.id));
        QCOMPARE(guardiansOf(u"lia"_s), (QStringList{m_elena.id, m_pia.id}));
        QCOMPARE(guardiansOf(u"teo"_s), QStringList{m_elena.id});
        QVERIFY(row(u"profiles"_s, m_marco.id).isEmpty());

        // The administrator associates an account with the family.
        const SeededUser grandma = person(u"DELEGATE"_s);
        await(service().changeChildGuardian(u"teo"_s, grandma.id, true));
        QCOMPARE(guardiansOf(u"teo"_s), (QStringList{m_elena.id, grandma.id}));

        // The head of the family adds a delegate, enrols a sibling, removes a delegate.
        newClient();
        signInAs(m_elena);
        FamilyMemberRequest request{.role = u"DELEGATE"_s,
                                    .firstName = u"Ugo"_s,
                                    .lastName = u"Bianchi"_s,
                                    .email = u"ugo@bianchi.it"_s,
                                    .password = u"segreta12"_s,
                                    .relation = u"Zio"_s};
        const QString ugo = await(familyMembers::add(SupabaseAuthService(*m_client), service(), school(),
                                                     familyOf(m_elena.id), request));
        QCOMPARE(guardiansOf(u"lia"_s), (QStringList{m_elena.id, m_pia.id, ugo}));

        ChildProfile sibling;
        sibling.parentId = m_elena.id;
        sibling.guardianIds = enrollment::guardiansFor(familyOf(m_elena.id), m_elena.id);
        sibling.childInfo.firstName = u"Nina"_s;
        sibling.childInfo.lastName = u"Bianchi"_s;
        sibling.childInfo.dateOfBirth = QDateTime(QDate(2023, 5, 1), QTime(0, 0));
        await(service().addChild(sibling, school()));
        const QJsonArray nina = m_server->rows(u"children"_s, u"first_name=eq.Nina"_s);
        QCOMPARE(nina.size(), 1);
        QVERIFY(!nina.first().toObject().value(u"guardian_ids"_s).toArray().contains(m_marco.id));

        await(familyMembers::unlink(service(), familyOf(m_elena.id), m_pia.id));
        QVERIFY(!guardiansOf(u"lia"_s).contains(m_pia.id));
    }

    // Whoever deletes the head of a family, another guardian heads the children: a parent before a delegate.
    void deletedHeadPassesTheChildrenOn_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("families page") << u"rest"_s;
        QTest::newRow("own account deletion") << u"own"_s;
    }
    void deletedHeadPassesTheChildrenOn() {
        QFETCH(QString, path);
        if (path == u"rest"_s) {
            signInAs(m_school->admin);
            await(service().deleteParent(m_elena.id));
        } else {
            signInAs(m_elena);
            await(SupabaseAuthService(*m_client).deleteAccount());
        }
        const QJsonObject lia = row(u"children"_s, u"lia"_s);
        QCOMPARE(lia.value(u"parent_id"_s).toString(), m_marco.id);
        QCOMPARE(guardiansOf(u"lia"_s), (QStringList{m_marco.id, m_pia.id}));
        QVERIFY(row(u"profiles"_s, m_elena.id).isEmpty());
    }

    // A database from before deletions cleaned up may still list someone gone: a write that does not add
    // that id is not refused for it.
    void danglingGuardianBlocksNothing() {
        seedChild(u"lia"_s, m_elena.id, {m_elena.id, u"gone-long-ago"_s, m_pia.id});
        seedChild(u"teo"_s, m_elena.id, {m_elena.id, m_marco.id});
        signInAs(m_elena);
        await(service().changeChildGuardian(u"lia"_s, m_pia.id, false));
        QCOMPARE(guardiansOf(u"lia"_s), (QStringList{m_elena.id, u"gone-long-ago"_s}));
        await(service().changeChildGuardian(u"lia"_s, m_marco.id, true));
        QCOMPARE(guardiansOf(u"lia"_s), (QStringList{m_elena.id, u"gone-long-ago"_s, m_marco.id}));
    }

    // Two administrators on the approvals page: one approves, the other's "Rifiuta" of the same account,
    // drawn before, is refused and the account keeps its child and the child's diary.
    void rejectionOfAnApprovedAccountIsRefused_data() {
        QTest::addColumn<QString>("role");
        QTest::newRow("parent") << u"PARENT"_s;
        QTest::newRow("delegate") << u"DELEGATE"_s;
    }
    void rejectionOfAnApprovedAccountIsRefused() {
        QFETCH(QString, role);
        const SeededUser waiting = person(role, false);
        seedChild(u"emma"_s, waiting.id, {waiting.id});
        seedChild(u"lia"_s, m_elena.id, {m_elena.id, waiting.id});
        seedDiary(u"emma_pranzo"_s, u"emma"_s);

        signInAs(m_school->admin);
        await(service().approveUser(waiting.id));
        auto second = clientFor(*m_server, m_otherAdmin);
        // The app's rejection sees the approval first; the server refuses a rejection that gets past it.
        QVERIFY_THROWS_EXCEPTION(StaleWriteError, await(SupabaseDataService(*second).rejectUser(waiting.id)));
        const QJsonObject target{{u"target_user_id"_s, waiting.id}};
        const supabase::PostgrestError error = refusal(second->rpc(u"delete_user_completely"_s, target));
        QCOMPARE(error.status(), 409);
        QCOMPARE(error.code(), u"P0001"_s);
        QVERIFY2(error.message().startsWith(u"changed meanwhile:"_s), qPrintable(error.message()));
        QVERIFY(!row(u"profiles"_s, waiting.id).isEmpty());
        QVERIFY(!row(u"children"_s, u"emma"_s).isEmpty());
        QVERIFY(!row(u"daily_events"_s, u"emma_pranzo"_s).isEmpty());
        QVERIFY(guardiansOf(u"lia"_s).contains(waiting.id));
        QVERIFY(m_server->backend().accounts().checkCredentials(waiting.email, waiting.password));

        // Still waiting, the same rejection removes the account with its registration's child.
        const SeededUser late = person(role, false);
        seedChild(u"olga"_s, late.id, {late.id});
        seedChild(u"lia"_s, m_elena.id, {m_elena.id, late.id});
        await(SupabaseDataService(*second).rejectUser(late.id));
        QVERIFY(row(u"profiles"_s, late.id).isEmpty());
        QVERIFY(row(u"children"_s, u"olga"_s).isEmpty());
        QCOMPARE(guardiansOf(u"lia"_s), QStringList{m_elena.id});
    }

    // A note the family brought or the staff resolved is the locker's history: only an open one goes.
    void onlyAnOpenLockerNoteIsDeleted_data() {
        QTest::addColumn<bool>("brought");
        QTest::addColumn<bool>("resolved");
        QTest::newRow("open") << false << false;
        QTest::newRow("brought") << true << false;
        QTest::newRow("resolved") << false << true;
    }
    void onlyAnOpenLockerNoteIsDeleted() {
        QFETCH(bool, brought);
        QFETCH(bool, resolved);
        m_server->seed(u"children"_s, QJsonArray{FixtureSchool::childRow(
                                          m_school->anna, school(), m_school->parent.id,
                                          {m_school->parent.id}, m_school->classA, u"Anna"_s)});
        const QString id = u"nota_%1_%2"_s.arg(brought).arg(resolved);
        LockerNote note{.id = id,
                        .childId = m_school->anna,
                        .educatorId = m_school->educator.id,
                        .note = u"Cambio"_s,
                        .dateAdded = QDateTime(QDate(2025, 3, 4), QTime(9, 0))};
        signInAs(m_school->educator);
        await(service().insertLockerNote(school(), note));
        if (brought) {
            auto family = clientFor(*m_server, m_school->parent);
            await(SupabaseDataService(*family).updateLockerNote(id, true, std::nullopt));
        }
        if (resolved) await(service().updateLockerNote(id, std::nullopt, true));

        for (const SeededUser& who : {m_school->educator, m_school->admin}) {
            auto client = clientFor(*m_server, who);
            // The delete by id alone, as a client that skips the app's own state filter sends it.
            const supabase::PostgrestError error =
                refusal(client->from(u"locker_notes"_s).remove().eq(u"id"_s, id).execute());
            if (!brought && !resolved) {
                QCOMPARE(error.status(), 0);
                QVERIFY(row(u"locker_notes"_s, id).isEmpty());
                return;
            }
            QCOMPARE(error.status(), 409);
            QVERIFY(error.message().startsWith(u"changed meanwhile:"_s));
            QVERIFY(!row(u"locker_notes"_s, id).isEmpty());
        }
    }
};

PIMBROOK_TEST_CLASS(PersonDeletionTest)
#include "test_person_deletion.moc"
