/*
 * Runs the auth service against one test server that is seeded once with a shared school. Every
 * test gets a fresh client and a fresh preferences file, so neither sessions nor stored flags
 * carry over between tests. The tests cover e-mail normalisation and failure on sign-in, profile
 * reads that give none instead of failing, an address lookup whose answer depends on whether
 * someone is signed in, and sign-out and account deletion together with what each does to the
 * saved auto-login flag. initTestCase must run before init, which runs before each test; cleanup
 * then drops the client.
 */
#include "services/data/supabase_auth_service.h"
#include "services/platform/credential_store.h"
#include "services/platform/local_storage_service.h"
#include "services_fixture.h"
#include "supabase/supabase_error.h"
#include "test_registry.h"

#include <QTemporaryDir>

using namespace servicestest;

class AuthServiceTest : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase, so every test reads the same seeded rows. A test that destroys
    // data works on a user it made for itself.
    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<FixtureSchool> m_school;
    // Replaced in init and released in cleanup, so no session survives from one test into the
    // next.
    std::shared_ptr<supabase::SupabaseClient> m_client;
    // Holds the numbered preferences files. m_run supplies each test's number.
    QTemporaryDir m_dir;
    int m_run = 0;

    // Built on each call over the current m_client, so it always works through the client that
    // init made for this test.
    SupabaseAuthService auth() { return SupabaseAuthService(*m_client); }
    void signInAs(const testsupport::SeededUser& user) { await(auth().signIn(user.email, user.password)); }

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<testsupport::TestServer>();
        m_school = std::make_unique<FixtureSchool>(*m_server);
    }
    void init() {
        // A new client, which starts with no session.
        m_client = clientFor(*m_server);
        // A new file per test: QSettings caches what it read by path.
        await(LocalStorageService::init(m_dir.filePath(u"preferences_%1.ini"_s.arg(++m_run)),
                                        std::make_shared<MemoryCredentialStore>()));
    }
    // Releasing the client here means the next init starts from a client with no session.
    void cleanup() { m_client.reset(); }

    void signInNormalizesTheEmail() {
        // Leading and trailing blanks and mixed case are given. The session still names the seeded
        // parent, so the service trims and lower-cases the address before asking.
        const auto session = await(auth().signIn(u"  Parent@GIRASOLI.it "_s, m_school->parent.password));
        QCOMPARE(session.userId(), m_school->parent.id);
        // The session is kept by the client itself, not only returned to the caller.
        QCOMPARE(m_client->auth().currentSession()->userId(), m_school->parent.id);
    }

    void signInWithAWrongPasswordThrows() {
        try {
            await(auth().signIn(m_school->parent.email, u"wrong-password"_s));
            // Reached only if sign-in did not throw.
            QFAIL("sign-in succeeded");
        } catch (const supabase::AuthError& error) {
            // A wrong password comes back as status 400 in an AuthError.
            QCOMPARE(error.status(), 400);
        }
        // A failed sign-in leaves no session behind.
        QVERIFY(!m_client->auth().currentSession());
    }

    void getUserProfileReadsTheRow() {
        signInAs(m_school->educator);
        const auto profile = await(auth().getUserProfile(m_school->educator.id));
        QVERIFY(profile);
        QCOMPARE(profile->id, m_school->educator.id);
        QCOMPARE(profile->schoolId, m_school->schoolId);
        // The stored address comes back exactly as seeded.
        QCOMPARE(profile->email, u"edu@girasoli.it"_s);
        QCOMPARE(profile->role, UserRole::educator);
        QVERIFY(profile->isApproved);
        // createdAt is optional, so the row must both supply it and make it a valid moment.
        QVERIFY(profile->createdAt && profile->createdAt->isValid());
    }

    void getUserProfileGivesNoneOnFailure_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("userId");
        // A well-formed id that matches no profile.
        QTest::newRow("no such profile") << true << u"00000000-0000-4000-8000-000000000000"_s;
        // Placeholder, replaced below by the id of a profile from another school, which the
        // backend hides from the admin signed in here.
        QTest::newRow("profile of another school") << true << u"other"_s;
        // Placeholder, replaced below by the real parent id; with no session even an existing
        // profile reads as none.
        QTest::newRow("signed out") << false << u"parent"_s;
    }
    void getUserProfileGivesNoneOnFailure() {
        QFETCH(bool, signedIn);
        QFETCH(QString, userId);
        // Signed-in rows read as the school's administrator.
        if (signedIn) signInAs(m_school->admin);
        // Data rows cannot reach m_school, so the placeholders are resolved in the test body.
        if (userId == u"parent"_s) userId = m_school->parent.id;
        if (userId == u"other"_s)
            userId = m_server->rows(u"profiles"_s, u"email=eq.parent@altrove.it"_s)
                         .first()
                         .toObject()
                         .value(u"id"_s)
                         .toString();
        // In all three cases the answer is none, not an exception.
        QCOMPARE(await(auth().getUserProfile(userId)), std::nullopt);
        // An answer without a profile is none for the signed-in person too: only silence is an error.
        QCOMPARE(await(auth().getSignedInProfile(userId)), std::nullopt);
    }

    void checkEmailExists_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("exists");
        // The same four addresses are tried with and without a session, so each pair of rows shows
        // only what signing in changes.
        for (const bool signedIn : {false, true}) {
            const char* who = signedIn ? "signed in" : "signed out";
            QTest::addRow("%s, held", who) << signedIn << u"parent@girasoli.it"_s << true;
            // Case and blanks are normalised here as they are on sign-in.
            QTest::addRow("%s, other case and blanks", who) << signedIn << u"  Parent@GIRASOLI.IT "_s << true;
            // Signed in, the backend shows profiles of the user's own school only.
            QTest::addRow("%s, other school", who) << signedIn << u"parent@altrove.it"_s << !signedIn;
            // An address nobody holds is false in both states.
            QTest::addRow("%s, held by nobody", who) << signedIn << u"nobody@girasoli.it"_s << false;
        }
    }
    void checkEmailExists() {
        QFETCH(bool, signedIn);
        QFETCH(QString, email);
        QFETCH(bool, exists);
        // The signed-in rows ask as the administrator.
        if (signedIn) signInAs(m_school->admin);
        QCOMPARE(await(auth().checkEmailExists(email)), exists);
    }

    void signOutForgetsAutoLoginOnly() {
        signInAs(m_school->parent);
        // Three saved values, of which sign-out must remove the auto-login flag only.
        LocalStorageService::saveBool(u"auto_login"_s, true);
        LocalStorageService::saveString(u"saved_email"_s, m_school->parent.email);
        LocalStorageService::saveString(u"saved_password"_s, m_school->parent.password);

        await(auth().signOut());
        QVERIFY(!m_client->auth().currentSession());
        // The flag is removed, not set to false: loading it gives none.
        QCOMPARE(LocalStorageService::loadBool(u"auto_login"_s), std::nullopt);
        // The saved address and password remain unchanged after sign-out.
        QCOMPARE(LocalStorageService::loadString(u"saved_email"_s),
                 std::optional<QString>(m_school->parent.email));
        QCOMPARE(LocalStorageService::loadString(u"saved_password"_s),
                 std::optional<QString>(m_school->parent.password));
    }

    void deleteAccountRemovesTheAccountAndSignsOut() {
        // A user made only for this test, so deleting it leaves the shared school whole for the
        // tests after it.
        const auto leaving = m_server->createUser(m_school->schoolId, u"PARENT"_s, u"leaving@girasoli.it"_s);
        signInAs(leaving);
        LocalStorageService::saveBool(u"auto_login"_s, true);
        await(auth().deleteAccount());
        QVERIFY(!m_client->auth().currentSession());
        QCOMPARE(LocalStorageService::loadBool(u"auto_login"_s), std::nullopt);
        // The profile row is gone from the server.
        QVERIFY(m_server->rows(u"profiles"_s, u"id=eq."_s + leaving.id).isEmpty());
        // The account itself is gone as well: signing in again with its old password fails.
        QVERIFY_THROWS_EXCEPTION(supabase::AuthError, await(auth().signIn(leaving.email, leaving.password)));
    }

    void deleteAccountFailureKeepsTheUserSignedIn() {
        // The school's only administrator may not leave it.
        signInAs(m_school->admin);
        // Set before the attempt, to check that a failed deletion keeps it.
        LocalStorageService::saveBool(u"auto_login"_s, true);
        try {
            await(auth().deleteAccount());
            QFAIL("the last administrator was deleted");
        } catch (const supabase::PostgrestError& error) {
            // P0001 is the PostgreSQL code for an exception raised explicitly in database code.
            QCOMPARE(error.code(), u"P0001"_s);
        }
        // Session, flag and profile row all survive, so deleteAccount clears local state only
        // after the server has accepted the deletion.
        QCOMPARE(m_client->auth().currentSession()->userId(), m_school->admin.id);
        QCOMPARE(LocalStorageService::loadBool(u"auto_login"_s), std::optional<bool>(true));
        QCOMPARE(m_server->rows(u"profiles"_s, u"id=eq."_s + m_school->admin.id).size(), 1);
    }
};

PIMBROOK_TEST_CLASS(AuthServiceTest)
#include "test_auth_service.moc"
