// A session ended from elsewhere (every session of the account signed out, as a deleted or reused
// account or a password reset does) takes each role's page back to sign-in with the reason, at the next
// read the page makes; a sign-out asked for on this computer is not told as an expiry.

#include "app_router_fixture.h"
#include "school_fixture.h"
#include "services/providers/school_data_refresh.h"
#include "test_registry.h"
#include "widgets/error_handler.h"
#include "widgets/sign_out_to_login.h"
#include "widgets/snackbar.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

bool signedInProfile(state::ProviderContainer& container) {
    return testsupport::await(container.future(currentUserProfileProvider)).has_value();
}

} // namespace

class SessionEndTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<testsupport::FixtureSchool> m_school;

    testsupport::SeededUser userNamed(const QString& name) const {
        if (name == u"admin"_s) return m_school->admin;
        if (name == u"educator"_s) return m_school->educator;
        if (name == u"parent"_s) return m_school->parent;
        return m_school->delegate;
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<testsupport::TestServer>();
        m_school = std::make_unique<testsupport::FixtureSchool>(*m_server);
        m_server->seed(u"school_tenants"_s, QJsonArray{QJsonObject{{u"id"_s, m_school->schoolId},
                                                                   {u"is_setup_completed"_s, true}}});
    }
    void cleanupTestCase() {
        m_school.reset();
        m_server.reset();
    }

    void endedElsewhereLeadsToSignIn_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("home");
        QTest::newRow("administrator") << u"admin"_s << u"/admin"_s;
        QTest::newRow("educator") << u"educator"_s << u"/educator"_s;
        QTest::newRow("parent") << u"parent"_s << u"/parent"_s;
        QTest::newRow("delegate") << u"delegate"_s << u"/delegate"_s;
    }
    void endedElsewhereLeadsToSignIn() {
        QFETCH(QString, who);
        QFETCH(QString, home);
        const auto client = testsupport::clientFor(*m_server, userNamed(who));
        AppRouterFixture f;
        f.container->setState(supabaseClientProvider, client);
        f.router->go(home);
        QCOMPARE(f.router->location(), home);
        // The home has read what it shows before the session ends.
        QVERIFY(signedInProfile(*f.container));

        const QString token = client->auth().currentSession()->accessToken;
        const auto ended =
            m_server->send("POST", u"/auth/v1/logout?scope=global"_s, m_server->headersFor(token));
        QVERIFY(ended.status < 300);
        // What the application's minute refresh does.
        invalidateAllSupabaseData(*f.container);

        QTRY_COMPARE_WITH_TIMEOUT(f.router->location(), u"/login"_s, 10000);
        QTRY_VERIFY(Snackbar::messages(f.view.get()).contains(ErrorHandler::sessionExpiredMessage()));
        QVERIFY(!client->auth().currentSession());
    }

    // "Esci" on this computer: the login page, without the expiry's sentence; a refusal to refresh that
    // arrives once on the login page moves nothing.
    void askedSignOutIsNoExpiry() {
        const auto client = testsupport::clientFor(*m_server, m_school->parent);
        AppRouterFixture f;
        f.container->setState(supabaseClientProvider, client);
        f.router->go(u"/parent"_s);
        QVERIFY(signedInProfile(*f.container));
        testsupport::await(signOutToLogin(*f.container, f.router.get()));
        QCOMPARE(f.router->location(), u"/login"_s);
        QTest::qWait(50);
        QVERIFY(!Snackbar::messages(f.view.get()).contains(ErrorHandler::sessionExpiredMessage()));

        const auto other = testsupport::clientFor(*m_server, m_school->parent);
        f.container->setState(supabaseClientProvider, other);
        const QString token = other->auth().currentSession()->accessToken;
        QVERIFY(
            m_server->send("POST", u"/auth/v1/logout?scope=global"_s, m_server->headersFor(token)).status <
            300);
        QVERIFY_THROWS_EXCEPTION(std::exception, testsupport::await(other->auth().refreshSession()));
        QTest::qWait(50);
        QCOMPARE(f.router->location(), u"/login"_s);
        QVERIFY(!Snackbar::messages(f.view.get()).contains(ErrorHandler::sessionExpiredMessage()));
    }
};

PIMBROOK_TEST_CLASS(SessionEndTest)
#include "test_session_end.moc"
