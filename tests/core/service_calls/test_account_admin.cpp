// Account administration through the server's key holder: what each operation writes, that the desktop
// session stays as it was, and the exact texts of its refusals.

#include "server_test.h"
#include "services/data/supabase_auth_service.h"
#include "supabase/supabase_error.h"
#include "test_registry.h"

using namespace testsupport;

class AccountAdminTest : public ServerTest {
    Q_OBJECT

private:
    int m_families = 0;

    // Built again on every call over the current m_client, so it always uses the client that init
    // created for this test rather than an earlier one.
    SupabaseAuthService auth() const { return SupabaseAuthService(*m_client); }
    // Reads the profiles row straight from the server by id, not through the client, so what the
    // test checks does not depend on what the signed-in user may read; gives an empty object when
    // no row matches.
    QJsonObject profile(const QString& id) {
        const QJsonArray rows = m_server->rows(u"profiles"_s, u"id=eq."_s + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    // Turns the caller names of the data tables into seeded users; any other name, the empty one
    // included, gives a default-constructed SeededUser, which the tests never sign in with because
    // they check for an empty caller first.
    testsupport::SeededUser userNamed(const QString& name) const {
        if (name == u"admin"_s) return m_school->admin;
        if (name == u"parent"_s) return m_school->parent;
        if (name == u"educator"_s) return m_school->educator;
        return {};
    }
    // Whether a fresh client can sign in with these credentials.
    bool canSignIn(const QString& email, const QString& password) {
        // A separate client is used so that this sign-in never replaces the session on m_client,
        // which several tests then check is still the caller's.
        auto other = clientFor(*m_server);
        try {
            await(other->auth().signInWithPassword(email, password));
            return true;
        } catch (const supabase::Error&) {
            return false;
        }
    }
    // The error text of a call that must fail.
    template <typename T> QString failureOf(QCoro::Task<T>&& task) {
        try {
            await(std::move(task));
        } catch (const supabase::FunctionsError& error) {
            return error.message();
        }
        return u"(no error)"_s;
    }

private Q_SLOTS:
    // The server and its seeded school are made once for the whole class, while init and cleanup
    // give each test, and each data row, a client of its own.
    void initTestCase() { startServer(); }
    void init() { newClient(); }
    void cleanup() { dropClient(); }

    void educatorAccountLeavesTheAdministratorSignedIn() {
        signInAs(m_school->admin);
        // The access token is kept as well as the user id, so the check below shows the session
        // was not even refreshed by the call.
        const QString tokenBefore = m_client->auth().currentSession()->accessToken;

        const QString id = await(auth().adminSignUpEducatorWithoutLogout(
            u"nuova.maestra@girasoli.it"_s, u"Nuova"_s, u"F"_s, u"Maestra"_s, u"segreta1"_s, u"333"_s,
            m_school->schoolId));

        QCOMPARE(m_client->auth().currentSession()->userId(), m_school->admin.id);
        QCOMPARE(m_client->auth().currentSession()->accessToken, tokenBefore);
        const QJsonObject row = profile(id);
        QCOMPARE(row.value(u"role"_s), QJsonValue(u"EDUCATOR"_s));
        QCOMPARE(row.value(u"school_id"_s), QJsonValue(m_school->schoolId));
        QCOMPARE(row.value(u"first_name"_s), QJsonValue(u"Nuova"_s));
        QCOMPARE(row.value(u"gender"_s), QJsonValue(u"F"_s));
        // The educator is stored already approved but, as the next check shows, must still change
        // the password it was given.
        QCOMPARE(row.value(u"is_approved"_s), QJsonValue(true));
        QCOMPARE(row.value(u"requires_password_change"_s), QJsonValue(true));
        QVERIFY(canSignIn(u"nuova.maestra@girasoli.it"_s, u"segreta1"_s));
    }

    void familyAccountsFollowTheirApproval_data() {
        // The caller column decides who signs in first, and approved is written into
        // FamilyAccountOptions, so each row covers one path: signed out, administrator or parent.
        QTest::addColumn<QString>("caller"); // empty: signed out
        QTest::addColumn<bool>("approved");
        QTest::addColumn<bool>("withOptionals");
        QTest::newRow("public registration") << QString() << false << false;
        QTest::newRow("administrator, approved by default") << u"admin"_s << true << true;
        QTest::newRow("parent adding the second parent") << u"parent"_s << false << true;
    }
    void familyAccountsFollowTheirApproval() {
        QFETCH(QString, caller);
        QFETCH(bool, approved);
        QFETCH(bool, withOptionals);
        // With no caller nobody signs in, which is how the public registration row makes its call.
        if (!caller.isEmpty()) signInAs(userNamed(caller));
        const QString email = u"famiglia."_s + QString::number(++m_families) + u"@girasoli.it"_s;
        FamilyAccountOptions options;
        options.isApproved = approved;
        // Without the optional fields the stored row falls back to the defaults checked below.
        if (withOptionals) {
            options.fiscalCode = u"RSSMRA80A01H501U"_s;
            options.billingName = u"Studio Rossi"_s;
            options.relation = u"Madre"_s;
        }

        const QString id = await(
            auth().adminSignUpUserWithoutLogout(u"CA123"_s, email, u"Maria"_s, u"Rossi"_s, u"segreta1"_s,
                                                u"334"_s, u"PARENT"_s, m_school->schoolId, options));

        // The caller's session has to be the same user after the call, and a signed-out caller
        // must still have no session.
        if (!caller.isEmpty())
            QCOMPARE(m_client->auth().currentSession()->userId(), userNamed(caller).id);
        else
            QVERIFY(!m_client->auth().currentSession());
        const QJsonObject row = profile(id);
        QCOMPARE(row.value(u"email"_s), QJsonValue(email));
        QCOMPARE(row.value(u"document_id"_s), QJsonValue(u"CA123"_s));
        QCOMPARE(row.value(u"is_approved"_s), QJsonValue(approved));
        // An approved account needs no password change and a pending one does; the administrator
        // row (approved) expects false, the other two rows expect true.
        QCOMPARE(row.value(u"requires_password_change"_s), QJsonValue(!approved));
        // With no billing name given, the stored one is the first and last name joined by a space:
        // "Maria" and "Rossi" give "Maria Rossi".
        QCOMPARE(row.value(u"billing_name"_s),
                 QJsonValue(withOptionals ? u"Studio Rossi"_s : u"Maria Rossi"_s));
        QCOMPARE(row.value(u"fiscal_code"_s),
                 withOptionals ? QJsonValue(u"RSSMRA80A01H501U"_s) : QJsonValue(QJsonValue::Null));
        // No row sets pec, so it is null in every case.
        QCOMPARE(row.value(u"pec"_s), QJsonValue(QJsonValue::Null));
        QVERIFY(canSignIn(email, u"segreta1"_s));
    }

    // A retry of the administrator's own sign-up returns the same account with the password typed now;
    // another family's e-mail is refused and its account stays as it was.
    void familySignUpRetriesOnlyItsOwnAccount() {
        signInAs(m_school->admin);
        FamilyAccountOptions options;
        options.relation = u"Padre"_s;
        const QString first = await(auth().adminSignUpUserWithoutLogout(
            u"CB9"_s, u"gia.qui@girasoli.it"_s, u"Luca"_s, u"Bianchi"_s, u"prima12"_s, u"335"_s, u"PARENT"_s,
            m_school->schoolId, options));
        // Same document id and e-mail as the first call, but a new password and the DELEGATE role;
        // the call has to succeed instead of being refused as a taken e-mail.
        const QString id = await(auth().adminSignUpUserWithoutLogout(
            u"CB9"_s, u"gia.qui@girasoli.it"_s, u"Luca"_s, u"Bianchi"_s, u"nuova12"_s, u"335"_s,
            u"DELEGATE"_s, m_school->schoolId, options));
        // The same id shows that the existing account was reused and no second account was made.
        QCOMPARE(id, first);
        const QJsonObject row = profile(id);
        QCOMPARE(row.value(u"role"_s), QJsonValue(u"DELEGATE"_s));
        QCOMPARE(row.value(u"relation"_s), QJsonValue(u"Padre"_s));
        QVERIFY(canSignIn(u"gia.qui@girasoli.it"_s, u"nuova12"_s));
        // Only the password of the second call is valid afterwards.
        QVERIFY(!canSignIn(u"gia.qui@girasoli.it"_s, u"prima12"_s));

        // This account is made on the server directly, so it does not come from this
        // administrator's sign-up.
        const auto other =
            m_server->createUser(m_school->schoolId, u"PARENT"_s, u"altra@girasoli.it"_s, u"vecchia1"_s);
        const QJsonObject before = profile(other.id);
        const QString refusal = failureOf(auth().adminSignUpUserWithoutLogout(
            u"CB9"_s, u"altra@girasoli.it"_s, u"Luca"_s, u"Bianchi"_s, u"nuova12"_s, u"335"_s, u"PARENT"_s,
            m_school->schoolId, options));
        QCOMPARE(refusal, u"email già registrata"_s);
        // The whole row is compared, so any field the refused call might have written would show
        // up here.
        QCOMPARE(profile(other.id), before);
        QVERIFY(canSignIn(u"altra@girasoli.it"_s, u"vecchia1"_s));
    }

    void emailChangeAndPasswordReset() {
        const auto target =
            m_server->createUser(m_school->schoolId, u"EDUCATOR"_s, u"cambia@girasoli.it"_s, u"iniziale1"_s);
        signInAs(m_school->admin);
        await(auth().adminUpdateUserEmail(target.id, u"cambiata@girasoli.it"_s));
        QCOMPARE(profile(target.id).value(u"email"_s), QJsonValue(u"cambiata@girasoli.it"_s));
        // Changing the e-mail keeps the password, so the old password still opens the account
        // under its new address.
        QVERIFY(canSignIn(u"cambiata@girasoli.it"_s, u"iniziale1"_s));

        // Checked before the reset, so the true read afterwards is known to come from the reset
        // itself.
        QCOMPARE(profile(target.id).value(u"requires_password_change"_s), QJsonValue(false));
        await(auth().adminResetUserPassword(target.id, u"temporanea9"_s));
        QCOMPARE(profile(target.id).value(u"requires_password_change"_s), QJsonValue(true));
        QVERIFY(canSignIn(u"cambiata@girasoli.it"_s, u"temporanea9"_s));
        QVERIFY(!canSignIn(u"cambiata@girasoli.it"_s, u"iniziale1"_s));
        // The administrator's own session comes through both calls unchanged.
        QCOMPARE(m_client->auth().currentSession()->userId(), m_school->admin.id);
    }

    void refusalsCarryTheHoldersText_data() {
        QTest::addColumn<QString>("caller");
        // The operation column holds the call kind and its argument as "kind:argument"; the test
        // splits it at the first colon.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expected"); // the whole text, or its start when it ends with "…"
        QTest::newRow("public registration with a taken e-mail")
            << QString() << u"family:parent@girasoli.it"_s << u"email già registrata"_s;
        QTest::newRow("public registration that would be approved")
            << QString() << u"family-approved:nuovo.anonimo@girasoli.it"_s << u"operazione non consentita"_s;
        // Refusals that come from the auth server are matched only up to the brace, since the text
        // that follows is not fixed by this test.
        QTest::newRow("educator account with a taken e-mail")
            << u"admin"_s << u"educator:parent@girasoli.it"_s << u"Educator Signup failed: {…"_s;
        QTest::newRow("educator account made by a parent")
            << u"parent"_s << u"educator:x@girasoli.it"_s << u"operazione non consentita"_s;
        QTest::newRow("family account with a weak password")
            << u"admin"_s << u"family-weak:debole@girasoli.it"_s << u"Signup failed: {…"_s;
        QTest::newRow("e-mail another account holds")
            << u"admin"_s << u"email:edu@girasoli.it"_s << u"Update email failed: {…"_s;
        QTest::newRow("password too short")
            << u"admin"_s << u"password:12"_s << u"Reset password failed: {…"_s;
        QTest::newRow("password reset asked by an educator")
            << u"educator"_s << u"password:abcdef1"_s << u"operazione non consentita"_s;
    }
    void refusalsCarryTheHoldersText() {
        QFETCH(QString, caller);
        QFETCH(QString, operation);
        QFETCH(QString, expected);
        if (!caller.isEmpty()) signInAs(userNamed(caller));
        const QString kind = operation.section(u':', 0, 0);
        const QString arg = operation.section(u':', 1);
        const QString school = m_school->schoolId;
        // The e-mail and password operations are aimed at the idle educator, so no account that
        // other tests sign in with is touched.
        const QString target = m_school->idleEducator.id;
        // Only the "family" kind sends these options; asking for a pending account leaves the
        // taken e-mail as the only reason to refuse it.
        FamilyAccountOptions pending;
        pending.isApproved = false;
        QString text;
        if (kind == u"family"_s)
            text = failureOf(auth().adminSignUpUserWithoutLogout(u"D"_s, arg, u"A"_s, u"B"_s, u"segreta1"_s,
                                                                 u"1"_s, u"PARENT"_s, school, pending));
        else if (kind == u"family-approved"_s)
            text = failureOf(auth().adminSignUpUserWithoutLogout(u"D"_s, arg, u"A"_s, u"B"_s, u"segreta1"_s,
                                                                 u"1"_s, u"PARENT"_s, school));
        else if (kind == u"family-weak"_s)
            text = failureOf(auth().adminSignUpUserWithoutLogout(u"D"_s, arg, u"A"_s, u"B"_s, u"123"_s,
                                                                 u"1"_s, u"PARENT"_s, school));
        else if (kind == u"educator"_s)
            text = failureOf(auth().adminSignUpEducatorWithoutLogout(arg, u"A"_s, u"F"_s, u"B"_s,
                                                                     u"segreta1"_s, u"1"_s, school));
        else if (kind == u"email"_s)
            text = failureOf(auth().adminUpdateUserEmail(target, arg));
        else
            text = failureOf(auth().adminResetUserPassword(target, arg));

        // An expected text that ends in "…" has that character cut off and is matched as a prefix:
        // "Signup failed: {…" becomes "Signup failed: {"; on a mismatch QVERIFY2 prints the text
        // that actually came back.
        if (expected.endsWith(u"…"_s))
            QVERIFY2(text.startsWith(expected.chopped(1)), qPrintable(text));
        else
            QCOMPARE(text, expected);
        // Whatever was refused, the desktop session is the one it was.
        if (!caller.isEmpty())
            QCOMPARE(m_client->auth().currentSession()->userId(), userNamed(caller).id);
        else
            QVERIFY(!m_client->auth().currentSession());
    }
};

PIMBROOK_TEST_CLASS(AccountAdminTest)
#include "test_account_admin.moc"
