// A family's adults against the in-process server: the guardians-only write of a child (what a parent may
// write on their own children and not on anyone else's), and the adding and removing of a second parent
// or delegate across every child of the family.

#include "server_test.h"
#include "services/data/family_members.h"
#include "services/data/guarded_write.h"
#include "services/data/supabase_auth_service.h"
#include "services/data/supabase_data_service.h"
#include "supabase/supabase_error.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QSqlQuery>

using namespace testsupport;

class ChildGuardiansTest : public ServerTest {
    Q_OBJECT

private:
    // The Verdi family: Giulia heads Lia and Teo; Paolo, the second parent, is a guardian of both. The
    // Neri family's Sara has nothing to do with them.
    SeededUser m_giulia, m_paolo, m_neri;
    int m_emails = 0;

    QString school() const { return m_school->schoolId; }
    SeededUser person(const QString& role, const QString& email) {
        return m_server->createUser(school(), role, email);
    }
    QJsonObject child(const QString& id) {
        const QJsonArray rows = m_server->rows(u"children"_s, u"id=eq."_s + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    QStringList guardiansOf(const QString& id) {
        QStringList ids;
        for (const auto& value : child(id).value(u"guardian_ids"_s).toArray())
            ids.append(value.toString());
        return ids;
    }
    void seedChild(const QString& id, const QString& parent, const QStringList& guardians,
                   const QString& classId = {}) {
        QJsonObject row{{u"id"_s, id},
                        {u"school_id"_s, school()},
                        {u"parent_id"_s, parent},
                        {u"first_name"_s, id},
                        {u"last_name"_s, u"Verdi"_s},
                        {u"guardian_ids"_s, QJsonArray::fromStringList(guardians)}};
        row.insert(u"assigned_class_id"_s,
                   classId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(classId));
        m_server->seed(u"children"_s, QJsonArray{row});
    }
    void seedFamilies() {
        seedChild(u"g_lia"_s, m_giulia.id, {m_giulia.id, m_paolo.id}, m_school->classA);
        seedChild(u"g_teo"_s, m_giulia.id, {m_giulia.id, m_paolo.id});
        seedChild(u"g_sara"_s, m_neri.id, {m_neri.id});
    }
    QList<ChildProfile> verdiChildren() {
        QList<ChildProfile> family;
        for (const ChildProfile& c : await(service().getChildren(school())))
            if (c.parentId == m_giulia.id) family.append(c);
        return family;
    }
    FamilyMemberRequest delegateRequest(const QString& email) {
        return {.role = u"DELEGATE"_s,
                .firstName = u" Pia "_s,
                .lastName = u"Fumagalli"_s,
                .email = email,
                .password = u" segreta1"_s,
                .phone = u"333 1234"_s,
                .documentId = u"AB123"_s,
                .relation = u"Nonno/a"_s};
    }
    QString freshEmail() { return u"adulto%1@verdi.it"_s.arg(++m_emails); }

private Q_SLOTS:
    void initTestCase() {
        startServer();
        m_giulia = person(u"PARENT"_s, u"giulia@verdi.it"_s);
        m_paolo = person(u"PARENT"_s, u"paolo@verdi.it"_s);
        m_neri = person(u"PARENT"_s, u"marta@neri.it"_s);
        // A family links only its own people or accounts it made: the school's delegate is Giulia's.
        QSqlQuery made(m_server->backend().database().connection());
        if (!made.exec(
                u"INSERT INTO auth_account_creators (profile_id, created_by) VALUES ('%1', '%2')"_s.arg(
                    m_school->delegate.id, m_giulia.id)))
            qFatal("cannot record who made the delegate's account");
    }
    void init() {
        newClient();
        seedFamilies();
    }
    void cleanup() { dropClient(); }

    // Only guardian_ids is sent, so a class the administrator changed meanwhile stays.
    void writesOnlyTheGuardians() {
        signInAs(m_school->admin);
        await(service().updateChildClass(u"g_teo"_s, m_school->classB));
        newClient();
        signInAs(m_giulia);
        await(service().changeChildGuardian(u"g_teo"_s, m_school->delegate.id, true));
        QCOMPARE(guardiansOf(u"g_teo"_s), (QStringList{m_giulia.id, m_paolo.id, m_school->delegate.id}));
        QCOMPARE(child(u"g_teo"_s).value(u"assigned_class_id"_s).toString(), m_school->classB);
        QCOMPARE(child(u"g_teo"_s).value(u"parent_id"_s).toString(), m_giulia.id);
        QCOMPARE(child(u"g_teo"_s).value(u"first_name"_s).toString(), u"g_teo"_s);
    }

    // Who may write a child's guardians: the head and a guardian parent of that child; nobody else, and
    // only parent or delegate accounts of the school may be listed.
    void whoMayWrite_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("childId");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<bool>("written");
        QTest::newRow("head of the family") << u"giulia"_s << u"g_lia"_s << u"delegate"_s << true;
        QTest::newRow("second parent, a guardian") << u"paolo"_s << u"g_lia"_s << u"delegate"_s << true;
        QTest::newRow("another family's child") << u"neri"_s << u"g_lia"_s << u"delegate"_s << false;
        QTest::newRow("own child of the other family")
            << u"giulia"_s << u"g_sara"_s << u"delegate"_s << false;
        QTest::newRow("an educator listed") << u"giulia"_s << u"g_lia"_s << u"educator"_s << false;
        QTest::newRow("a delegate caller") << u"delegate"_s << u"g_lia"_s << u"delegate"_s << false;
    }
    void whoMayWrite() {
        QFETCH(QString, caller);
        QFETCH(QString, childId);
        QFETCH(QString, listed);
        QFETCH(bool, written);
        const QHash<QString, SeededUser> people{{u"giulia"_s, m_giulia},
                                                {u"paolo"_s, m_paolo},
                                                {u"neri"_s, m_neri},
                                                {u"delegate"_s, m_school->delegate},
                                                {u"educator"_s, m_school->educator}};
        if (caller == u"delegate"_s) seedChild(u"g_lia"_s, m_giulia.id, {m_giulia.id, m_school->delegate.id});
        // The second parent links a person the family already has on another of its children.
        if (caller == u"paolo"_s)
            seedChild(u"g_teo"_s, m_giulia.id, {m_giulia.id, m_paolo.id, m_school->delegate.id});
        const QStringList before = guardiansOf(childId);
        signInAs(people.value(caller));
        const QStringList wanted = before + QStringList{people.value(listed).id};
        const std::exception_ptr error =
            errorOf(service().changeChildGuardian(childId, people.value(listed).id, true));
        QCOMPARE(bool(error), !written);
        QCOMPARE(guardiansOf(childId), written ? wanted : before);
    }

    // A row the rules skip, or one gone, is the stale error, not a silent success.
    void skippedRowIsAnError() {
        signInAs(m_neri);
        QCOMPARE(messageOf(errorOf(service().changeChildGuardian(u"g_lia"_s, m_neri.id, true))),
                 StaleWriteError::message());
        QCOMPARE(messageOf(errorOf(service().changeChildGuardian(u"g_gone"_s, m_neri.id, false))),
                 StaleWriteError::message());
    }

    // The new adult is linked to every child of the family, once, as an unapproved account.
    void addLinksEveryChild() {
        signInAs(m_paolo);
        const QString email = freshEmail();
        const QString id = await(familyMembers::add(SupabaseAuthService(*m_client), service(), school(),
                                                    verdiChildren(), delegateRequest(email)));
        for (const QString& childId : {u"g_lia"_s, u"g_teo"_s})
            QCOMPARE(guardiansOf(childId), (QStringList{m_giulia.id, m_paolo.id, id}));
        QCOMPARE(guardiansOf(u"g_sara"_s), QStringList{m_neri.id});
        const QJsonObject profile = m_server->rows(u"profiles"_s, u"id=eq."_s + id).first().toObject();
        QCOMPARE(profile.value(u"role"_s).toString(), u"DELEGATE"_s);
        QCOMPARE(profile.value(u"is_approved"_s).toBool(), false);
        QCOMPARE(profile.value(u"requires_password_change"_s).toBool(), true);
        QCOMPARE(profile.value(u"first_name"_s).toString(), u"Pia"_s);
        QCOMPARE(profile.value(u"relation"_s).toString(), u"Nonno/a"_s);
        QCOMPARE(profile.value(u"school_id"_s).toString(), school());

        // Asking again (a retry after a failed child write, before the delegate ever signed in) links the
        // same account without a second entry.
        const QString again = await(familyMembers::add(SupabaseAuthService(*m_client), service(), school(),
                                                       verdiChildren(), delegateRequest(email)));
        QCOMPARE(again, id);
        QCOMPARE(guardiansOf(u"g_teo"_s), (QStringList{m_giulia.id, m_paolo.id, id}));
        // Sent as typed, blank included.
        auto other = clientFor(*m_server);
        await(other->auth().signInWithPassword(email, u" segreta1"_s));
    }

    void secondParentCarriesGenderAndFiscalCode() {
        seedChild(u"g_lia"_s, m_giulia.id, {m_giulia.id});
        seedChild(u"g_teo"_s, m_giulia.id, {m_giulia.id});
        signInAs(m_giulia);
        FamilyMemberRequest request = delegateRequest(freshEmail());
        request.role = u"PARENT"_s;
        request.relation = u"Madre"_s;
        request.gender = u"F"_s;
        request.fiscalCode = u" VRDPLA80A41H501X "_s;
        const QString id = await(familyMembers::add(SupabaseAuthService(*m_client), service(), school(),
                                                    verdiChildren(), request));
        QCOMPARE(guardiansOf(u"g_lia"_s), (QStringList{m_giulia.id, id}));
        QCOMPARE(guardiansOf(u"g_teo"_s), (QStringList{m_giulia.id, id}));
        const QJsonObject profile = m_server->rows(u"profiles"_s, u"id=eq."_s + id).first().toObject();
        QCOMPARE(profile.value(u"role"_s).toString(), u"PARENT"_s);
        QCOMPARE(profile.value(u"gender"_s).toString(), u"F"_s);
        QCOMPARE(profile.value(u"fiscal_code"_s).toString(), u"VRDPLA80A41H501X"_s);
        QCOMPARE(profile.value(u"is_approved"_s).toBool(), false);
    }

    // Every occurrence leaves every child that lists it; the account stays.
    void unlinkLeavesEveryChild() {
        const QString pia = m_school->delegate.id;
        seedChild(u"g_lia"_s, m_giulia.id, {m_giulia.id, pia, m_paolo.id, pia});
        seedChild(u"g_teo"_s, m_giulia.id, {pia, m_giulia.id});
        seedChild(u"g_sara"_s, m_neri.id, {m_neri.id, pia});
        signInAs(m_giulia);
        await(familyMembers::unlink(service(), verdiChildren(), pia));
        QCOMPARE(guardiansOf(u"g_lia"_s), (QStringList{m_giulia.id, m_paolo.id}));
        QCOMPARE(guardiansOf(u"g_teo"_s), QStringList{m_giulia.id});
        QCOMPARE(guardiansOf(u"g_sara"_s), (QStringList{m_neri.id, pia}));
        QCOMPARE(m_server->rows(u"profiles"_s, u"id=eq."_s + pia).size(), 1);
    }
};

PIMBROOK_TEST_CLASS(ChildGuardiansTest)
#include "test_child_guardians.moc"
