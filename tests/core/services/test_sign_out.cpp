// Leaving the account: the service's sign-out and the part every "Esci" shares, against a server that
// accepts the logout, one that refuses it and one that cannot be reached.

#include "refusing_front.h"
#include "services/data/supabase_auth_service.h"
#include "services/demo/demo_mode.h"
#include "services/platform/credential_store.h"
#include "services/platform/local_storage_service.h"
#include "services/providers/sign_out.h"
#include "services_fixture.h"
#include "state/provider_container.h"
#include "supabase/supabase_error.h"
#include "test_registry.h"

#include <QTemporaryDir>

using namespace servicestest;

namespace {

bool isLogout(const server::HttpExchange& e) {
    return e.method == "POST" && e.path.endsWith(u"/logout"_s);
}

} // namespace

class SignOutTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<FixtureSchool> m_school;
    std::unique_ptr<testsupport::RefusingFront> m_front;
    QTemporaryDir m_dir;
    int m_run = 0;

    // A client signed in as the parent, talking to the server directly or through the refusing front.
    std::shared_ptr<supabase::SupabaseClient> signedInParent(bool throughFront) {
        auto client =
            throughFront ? m_front->client(m_school->parent) : clientFor(*m_server, m_school->parent);
        LocalStorageService::setValue(Preferences::autoLogin, true);
        LocalStorageService::setValue(Preferences::savedEmail, m_school->parent.email);
        return client;
    }
    // The session the client held is still accepted by the server.
    bool serverKeepsSession(const QString& accessToken) {
        return m_server->send("GET", u"/auth/v1/user"_s, m_server->headersFor(accessToken)).status == 200;
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<testsupport::TestServer>();
        m_school = std::make_unique<FixtureSchool>(*m_server);
        m_front = std::make_unique<testsupport::RefusingFront>(*m_server, isLogout,
                                                               testsupport::RefusingFront::authFailure());
    }
    void init() {
        await(LocalStorageService::init(m_dir.filePath(u"preferences_%1.ini"_s.arg(++m_run)),
                                        std::make_shared<MemoryCredentialStore>()));
    }

    // Whatever the server does, this machine forgets the session and the automatic sign-in; only a
    // failure of the server's part reaches the caller, and only after that.
    void serviceSignOut_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("error"); // kind of the error thrown, empty for none
        QTest::newRow("accepts") << u"accepts"_s << QString();
        QTest::newRow("refuses the logout") << u"refuses"_s << u"auth 500"_s;
        QTest::newRow("cannot be reached") << u"down"_s << u"network"_s;
    }
    void serviceSignOut() {
        QFETCH(QString, server);
        QFETCH(QString, error);
        auto client = signedInParent(server == u"refuses"_s);
        const QString token = client->auth().currentSession()->accessToken;
        if (server == u"down"_s) m_server->backend().stop();

        QString thrown;
        try {
            await(SupabaseAuthService(*client).signOut());
        } catch (const supabase::Error& e) {
            thrown = e.kind() == supabase::Error::Kind::Network ? u"network"_s : u"auth %1"_s.arg(e.status());
        }
        if (server == u"down"_s) m_server->restart();
        QCOMPARE(thrown, error);
        QVERIFY(!client->auth().currentSession());
        QVERIFY(!LocalStorageService::value(Preferences::autoLogin));
        QCOMPARE(LocalStorageService::value(Preferences::savedEmail), m_school->parent.email);
        QCOMPARE(serverKeepsSession(token), !error.isEmpty());
    }

    // Demo mode off and signed out, whatever the server does; only its failure is thrown, after that.
    void signOutOfAccount_data() {
        QTest::addColumn<QString>("server"); // "none": no backend client at all
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("throws");
        QTest::newRow("accepts") << u"accepts"_s << false << false;
        QTest::newRow("accepts, from demo mode") << u"accepts"_s << true << false;
        QTest::newRow("refuses the logout") << u"refuses"_s << false << true;
        QTest::newRow("cannot be reached") << u"down"_s << false << true;
        QTest::newRow("no backend client, demo mode") << u"none"_s << true << false;
    }
    void signOutOfAccount() {
        QFETCH(QString, server);
        QFETCH(bool, demo);
        QFETCH(bool, throws);
        auto client = server == u"none"_s ? nullptr : signedInParent(server == u"refuses"_s);
        if (!client) LocalStorageService::setValue(Preferences::autoLogin, true);
        state::ProviderContainer container;
        if (client) container.setState(supabaseClientProvider, client);
        if (demo) {
            container.setState(isDemoModeProvider, true);
            container.setState(demoRoleProvider, std::optional<UserRole>(UserRole::educator));
        }
        if (server == u"down"_s) m_server->backend().stop();

        bool thrown = false;
        try {
            await(::signOutOfAccount(container));
        } catch (const supabase::Error&) {
            thrown = true;
        }
        if (server == u"down"_s) m_server->restart();
        QCOMPARE(thrown, throws);
        QCOMPARE(container.read(isDemoModeProvider), false);
        QCOMPARE(container.read(demoRoleProvider), std::optional<UserRole>());
        QVERIFY(!LocalStorageService::value(Preferences::autoLogin));
        if (client) QVERIFY(!client->auth().currentSession());
    }
};

PIMBROOK_TEST_CLASS(SignOutTest)
#include "test_sign_out.moc"
