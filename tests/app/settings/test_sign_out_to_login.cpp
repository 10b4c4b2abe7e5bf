// Sign out then "/login", the way every "Esci" leaves: the login page comes whatever the server does,
// and a refused logout reaches the caller only after that.

#include "refusing_front.h"
#include "services/demo/demo_mode.h"
#include "settings_fixture.h"
#include "supabase/supabase_error.h"
#include "test_registry.h"
#include "widgets/sign_out_to_login.h"

using namespace settingstest;

namespace {

// Route builder used for both routes: a bare widget named after its location, so the test
// exercises routing without building real screens.
QWidget* plainPage(const RouteState& state) {
    auto* page = new QWidget;
    page->setObjectName(state.location);
    return page;
}

} // namespace

class SignOutToLoginTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestServer> m_server;
    testsupport::SeededUser m_parent;
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<testsupport::TestServer>();
        // One parent is seeded for the class; every row signs out that same account, and
        // resetPreferences runs before each row.
        m_parent =
            m_server->createUser(m_server->createSchool(u"Girasoli"_s), u"PARENT"_s, u"parent@girasoli.it"_s);
    }
    void init() { resetPreferences(m_dir); }

    void landsOnTheLoginPage_data() {
        // throws is whether signOutToLogin must end in an error once it has navigated.
        QTest::addColumn<QString>("server"); // "none": no backend client, from demo mode
        QTest::addColumn<bool>("throws");
        QTest::newRow("accepts") << u"accepts"_s << false;
        QTest::newRow("refuses the logout") << u"refuses"_s << true;
        QTest::newRow("no backend client") << u"none"_s << false;
    }
    void landsOnTheLoginPage() {
        QFETCH(QString, server);
        QFETCH(bool, throws);
        // The predicate matches only paths ending in /logout, which the front answers with an auth
        // failure; only the refuses row takes its client from this front.
        testsupport::RefusingFront front(
            *m_server, [](const server::HttpExchange& e) { return e.path.endsWith(u"/logout"_s); },
            testsupport::RefusingFront::authFailure());
        state::ProviderContainer container;
        std::shared_ptr<supabase::SupabaseClient> client;
        // The none row installs no client and starts in demo mode as a parent, so there is demo
        // state for the sign-out to clear.
        if (server != u"none"_s) {
            client =
                server == u"refuses"_s ? front.client(m_parent) : testsupport::clientFor(*m_server, m_parent);
            container.setState(supabaseClientProvider, client);
        } else {
            container.setState(isDemoModeProvider, true);
            container.setState(demoRoleProvider, std::optional<UserRole>(UserRole::parent));
        }
        RouterWindow window;
        window.open({GoRoute{u"/settings"_s, plainPage}, GoRoute{u"/login"_s, plainPage}}, u"/settings"_s);

        // The navigation and state checks below run in every row after the catch, so they show
        // that the login page and the cleared state come before a refusal reaches the caller.
        bool thrown = false;
        try {
            await(signOutToLogin(container, &window.router()));
        } catch (const supabase::Error&) {
            thrown = true;
        }
        QCOMPARE(thrown, throws);
        QCOMPARE(window.location(), u"/login"_s);
        // Demo mode is switched off in every row, including those with a real client.
        QVERIFY(!container.read(isDemoModeProvider));
        // The client's local session is gone even when the server refused the logout.
        if (client) QVERIFY(!client->auth().currentSession());
    }
};

// Registers the class with the project's test runner; the moc include handles the Q_OBJECT class
// in this file.
PIMBROOK_TEST_CLASS(SignOutToLoginTest)
#include "test_sign_out_to_login.moc"
