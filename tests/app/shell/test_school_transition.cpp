/*
 * Runs the school transition page against a local test server seeded with one school and one user
 * per role. Each test puts a client into the fixture's container, routes to /school_transition and
 * watches the page's content state, its labels and the router location. The page shows the school
 * for SchoolTransitionScreen::leaveDelayMs and then replaces itself with the role's home. When the
 * school cannot be read, it waits with retry and exit buttons. The server is created in
 * initTestCase and kept for the whole class, so schools added or a stop in one test affect the
 * tests after it.
 */
#include "../routes/app_router_fixture.h"
#include "await_task.h"
#include "screens/shared/shell/main_shell.h"
#include "services/platform/backend_client.h"
#include "services/providers/providers.h"
#include "supabase/memory_session_store.h"
#include "supabase/supabase_client.h"
#include "test_registry.h"
#include "test_server.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Upper bound for waiting until the page leaves: the fixed display delay plus a margin for reading
// the school and changing route.
constexpr int leaveTimeoutMs = SchoolTransitionScreen::leaveDelayMs + 4000;

// Null when the current page is not the transition screen, for example once it has left.
SchoolTransitionScreen* transitionPage(const AppRouterFixture& f) {
    return qobject_cast<SchoolTransitionScreen*>(f.router->currentPage());
}

// A label that exists but is hidden reads as empty, so stale text on a hidden label never passes a
// check.
QString shownText(QWidget* page, const QString& name) {
    auto* label = page->findChild<QLabel*>(name);
    return label && label->isVisible() ? label->text() : QString();
}

} // namespace

// After sign-in the transition page waits for the school and then lands on the role's home.
class SchoolTransitionTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestServer> m_server;
    QString m_schoolId;
    // Keyed by lower-case role name, the form signedInClient receives.
    QMap<QString, testsupport::SeededUser> m_users;

    // Each call builds a fresh client with in-memory sessions, so tests never share a stored
    // sign-in. An empty user gives a client with nobody signed in. The sign-in is awaited
    // synchronously through QCoro::waitFor.
    std::shared_ptr<supabase::SupabaseClient> signedInClient(const QString& user) {
        auto client = createSupabaseClient(m_server->url(), m_server->anonKey(),
                                           std::make_unique<supabase::MemorySessionStore>());
        if (!user.isEmpty()) {
            const auto& seeded = m_users[user];
            QCoro::waitFor(client->auth().signInWithPassword(seeded.email, seeded.password));
        }
        return client;
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<testsupport::TestServer>();
        m_schoolId = m_server->createSchool(u"Girasoli"_s);
        // Each role gets one user in the shared school, keyed by the lower-cased role name.
        for (const auto& role : {u"ADMIN"_s, u"EDUCATOR"_s, u"PARENT"_s, u"DELEGATE"_s})
            m_users.insert(role.toLower(),
                           m_server->createUser(m_schoolId, role, role.toLower() + u"@girasoli.it"_s));
    }
    void cleanupTestCase() { m_server.reset(); }

    // One account leaves and another, of another school, signs in on the same client: the page waits for
    // the new school instead of showing the previous one, and counts its 1.8 s from the new school.
    void anotherAccountWaitsForItsOwnSchool() {
        const QString otherSchool = m_server->createSchool(u"Margherite"_s);
        const auto other = m_server->createUser(otherSchool, u"EDUCATOR"_s, u"edu@margherite.it"_s);
        AppRouterFixture f;
        auto client = signedInClient(u"parent"_s);
        f.container->setState(supabaseClientProvider, client);
        f.router->go(u"/school_transition?role=parent"_s);
        // The first pass lands on the parent home and waits until its shell has read a tenant, so
        // a previous school has been read before the account changes.
        QTRY_COMPARE_WITH_TIMEOUT(f.router->location(), u"/parent"_s, leaveTimeoutMs);
        QVERIFY(qobject_cast<MainShell*>(f.router->currentShell()->parent()));
        QTRY_VERIFY(qobject_cast<MainShell*>(f.router->currentShell()->parent())->tenant().has_value());

        // The account changes on the same client object, so anything kept per client from the
        // first account is still there when the page runs.
        testsupport::awaitTask(client->auth().signOut());
        f.router->go(u"/login"_s);
        testsupport::awaitTask(client->auth().signInWithPassword(other.email, other.password));
        f.router->go(u"/school_transition?role=educator"_s);
        QPointer<SchoolTransitionScreen> page = transitionPage(f);
        QVERIFY(page);
        QStringList schoolsShown;
        QElapsedTimer sinceSchool;
        // Records each distinct school name the page shows and restarts the stopwatch whenever the
        // name changes, so the elapsed time counts from the last school shown.
        const auto note = [&] {
            if (!page || page->content() != SchoolTransitionScreen::Content::School) return;
            const QString name = shownText(page, u"transitionSchoolName"_s);
            if (schoolsShown.isEmpty() || schoolsShown.last() != name) {
                schoolsShown.append(name);
                sinceSchool.start();
            }
        };
        note();
        // Right after navigation the page is still loading and has not scheduled its leave.
        QCOMPARE(page->content(), SchoolTransitionScreen::Content::Loading);
        QVERIFY(!page->isLeaveScheduled());
        // Calls note at every poll until the educator home is reached, so every school the page
        // showed is recorded.
        QVERIFY(QTest::qWaitFor(
            [&] {
                note();
                return f.router->location() == u"/educator"_s;
            },
            leaveTimeoutMs));
        // Only the new school ever appeared, and the page stayed at least the delay after it
        // appeared, less 50 ms for polling granularity.
        QCOMPARE(schoolsShown, QStringList{u"Margherite"_s});
        QVERIFY2(sinceSchool.elapsed() >= SchoolTransitionScreen::leaveDelayMs - 50,
                 qPrintable(QString::number(sinceSchool.elapsed())));
    }

    void landsOnTheRoleHome_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("inShell");
        // The role query is case-insensitive, the parent user with no role lands on the parent
        // home, the delegate home sits outside any shell, and an unknown role goes back to login.
        QTest::newRow("admin") << u"admin"_s << u"/school_transition?role=admin"_s << u"/admin"_s
                               << u"AdminDashboard"_s << true;
        QTest::newRow("educator") << u"educator"_s << u"/school_transition?role=educator"_s << u"/educator"_s
                                  << u"EducatorDashboard"_s << true;
        QTest::newRow("parent, no role given")
            << u"parent"_s << u"/school_transition"_s << u"/parent"_s << u"ParentDashboard"_s << true;
        QTest::newRow("delegate has no shell") << u"delegate"_s << u"/school_transition?role=delegate"_s
                                               << u"/delegate"_s << u"DelegateDashboard"_s << false;
        QTest::newRow("upper-case role")
            << u"admin"_s << u"/school_transition?role=ADMIN"_s << u"/admin"_s << u"AdminDashboard"_s << true;
        QTest::newRow("unknown role signs in again") << u"parent"_s << u"/school_transition?role=teacher"_s
                                                     << u"/login"_s << u"LoginScreen"_s << false;
    }
    void landsOnTheRoleHome() {
        QFETCH(QString, user);
        QFETCH(QString, location);
        QFETCH(QString, home);
        QFETCH(QString, screen);
        QFETCH(bool, inShell);

        AppRouterFixture f;
        f.container->setState(supabaseClientProvider, signedInClient(user));
        f.router->go(location);
        QPointer<SchoolTransitionScreen> page = transitionPage(f);
        QVERIFY(page);
        QTRY_COMPARE(page->content(), SchoolTransitionScreen::Content::School);
        QCOMPARE(shownText(page, u"transitionSchoolName"_s), u"Girasoli"_s);
        QCOMPARE(shownText(page, u"transitionStatus"_s), u"Accesso in corso..."_s);
        QVERIFY(page->isLeaveScheduled());
        // Right after the school shows, the page is still the current location.
        QCOMPARE(f.router->location(), location); // it stays 1.8 s

        QTRY_COMPARE_WITH_TIMEOUT(f.router->location(), home, leaveTimeoutMs);
        QCOMPARE(f.shown().screenClass, screen);
        // A delegate's home is routed outside any shell, so currentShell is null there.
        QCOMPARE(f.router->currentShell() != nullptr, inShell);
        if (inShell) QVERIFY(qobject_cast<MainShell*>(f.router->currentShell()->parent()));
        // The transition page is replaced, not kept beneath, so back cannot reach it. The QPointer
        // then shows that the page was destroyed.
        QVERIFY(!f.router->canPop());
        QTRY_VERIFY(!page);
    }

    void withoutSchoolItWaits_data() {
        QTest::addColumn<bool>("withClient");
        QTest::addColumn<SchoolTransitionScreen::Content>("content");
        QTest::addColumn<QString>("text");
        QTest::newRow("school read fails") << false << SchoolTransitionScreen::Content::Error << u"Errore"_s;
        QTest::newRow("nobody signed in")
            << true << SchoolTransitionScreen::Content::NoSchool << u"Nessun dato scuola"_s;
    }
    void withoutSchoolItWaits() {
        QFETCH(bool, withClient);
        QFETCH(SchoolTransitionScreen::Content, content);
        QFETCH(QString, text);

        AppRouterFixture f;
        // Without a client the school read fails with Error. A client that nobody has signed in on
        // gives NoSchool instead.
        if (withClient) f.container->setState(supabaseClientProvider, signedInClient(QString()));
        f.router->go(u"/school_transition?role=admin"_s);
        SchoolTransitionScreen* page = transitionPage(f);
        QTRY_COMPARE(page->content(), content);
        QCOMPARE(shownText(page, u"transitionMessage"_s), text);
        // Without a school the page never schedules its leave, so it waits for the user.
        QVERIFY(!page->isLeaveScheduled());

        // "Riprova" reads the school again; "Esci" signs out and goes to the login page.
        auto* retry = page->findChild<QPushButton*>(u"transitionRetry"_s);
        auto* exit = page->findChild<QPushButton*>(u"transitionExit"_s);
        QVERIFY(retry && retry->isVisible() && exit && exit->isVisible());
        QCOMPARE(exit->accessibleName(), u"Esci"_s);
        QTest::mouseClick(retry, Qt::LeftButton);
        // Retry reaches the same state again, since nothing about the client changed.
        QTRY_COMPARE(page->content(), content);
        QTest::mouseClick(exit, Qt::LeftButton);
        QTRY_COMPARE(f.router->location(), u"/login"_s);
    }

    // A failed read shows "Errore"; once the backend is back, "Riprova" shows the school and the page leaves.
    void retryAfterAFailureLeaves() {
        AppRouterFixture f;
        f.container->setState(supabaseClientProvider, signedInClient(u"educator"_s));
        // The profile is read while the backend is still up, so the stop only affects the reads
        // that follow.
        QVERIFY(QCoro::waitFor(f.container->future(currentUserProfileProvider)).has_value());
        m_server->backend().stop();
        f.router->go(u"/school_transition?role=educator"_s);
        SchoolTransitionScreen* page = transitionPage(f);
        // The longer timeout leaves room for the client to give up on the stopped backend.
        QTRY_COMPARE_WITH_TIMEOUT(page->content(), SchoolTransitionScreen::Content::Error, 10000);
        QCOMPARE(shownText(page, u"transitionMessage"_s), u"Errore"_s);
        // Waiting a full leave delay shows that an error never leads to leaving on its own.
        QTest::qWait(SchoolTransitionScreen::leaveDelayMs);
        QCOMPARE(f.router->location(), u"/school_transition?role=educator"_s);

        m_server->restart();
        // With the backend restarted, one retry reads the school, and the page then leaves for the
        // educator home.
        QTest::mouseClick(page->findChild<QPushButton*>(u"transitionRetry"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(f.router->location(), u"/educator"_s, leaveTimeoutMs);
    }
};

PIMBROOK_TEST_CLASS(SchoolTransitionTest)
#include "test_school_transition.moc"
