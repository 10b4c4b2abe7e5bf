/*
 * Checks the startup decision that picks the first route from four inputs: the restored session,
 * the remembered auto_login choice, the account's profile and the minimum version in the server's
 * app_config table. It also runs the splash page that makes that decision. decide wraps
 * StartupDecision::run with the installed version and a callback saying whether the page is still
 * shown. The server and named accounts are made once. Before each test, preferences are reset and
 * the minimum is set to 0.0.1 so the version gate passes unless a test changes it. The decision
 * rows then check the route, whether the session survived, what auto_login became and which school
 * was selected.
 */
#include "auth_fixture.h"
#include "config/app_version.h"
#include "screens/shared/startup/splash_screen.h"
#include "services/data/startup_decision.h"
#include "test_registry.h"
#include "widgets/app_ui.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <algorithm>

using namespace authtest;

class StartupTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<Accounts> m_accounts;
    QTemporaryDir m_dir;

    // Seeds the min_required_version row; the value is a JSON value so a test can store null as
    // well as a version string.
    void setMinimumVersion(const QJsonValue& value) {
        m_server->seed(u"app_config"_s,
                       QJsonArray{QJsonObject{{u"key"_s, u"min_required_version"_s}, {u"value"_s, value}}});
    }
    // shown stands for whether the page is still there; passing false acts as if the page had
    // closed while the decision ran.
    StartupOutcome decide(const std::shared_ptr<supabase::SupabaseClient>& client, bool shown = true) {
        return await(StartupDecision::run(client, AppVersion::installed(), [shown] { return shown; }));
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<testsupport::TestServer>();
        m_accounts = std::make_unique<Accounts>(*m_server);
    }
    void init() {
        resetPreferences(m_dir);
        // 0.0.1 keeps the version gate open, so the decision rows reach the session and profile
        // checks.
        setMinimumVersion(u"0.0.1"_s);
    }

    // A restored session, the remembered choice and the profile decide where the start lands.
    void decision_data() {
        QTest::addColumn<QString>("account");    // empty: no session
        QTest::addColumn<QVariant>("autoLogin"); // invalid: absent
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("stillSignedIn");
        QTest::addColumn<QVariant>("autoLoginAfter");
        // A default QVariant is invalid, which here means no auto_login entry at all.
        const QVariant absent;
        // Without a session, the stored auto_login is expected to stay true.
        QTest::newRow("no session") << QString() << QVariant(true) << u"/welcome"_s << false
                                    << QVariant(true);
        // A session whose auto_login is absent or false is ended, and auto_login is left as it
        // was.
        QTest::newRow("session, auto_login absent")
            << u"parent"_s << absent << u"/welcome"_s << false << absent;
        QTest::newRow("session, auto_login false")
            << u"parent"_s << QVariant(false) << u"/welcome"_s << false << QVariant(false);
        QTest::newRow("parent") << u"parent"_s << QVariant(true) << u"/school_transition?role=parent"_s
                                << true << QVariant(true);
        QTest::newRow("educator") << u"educator"_s << QVariant(true) << u"/school_transition?role=educator"_s
                                  << true << QVariant(true);
        QTest::newRow("delegate") << u"delegate"_s << QVariant(true) << u"/school_transition?role=delegate"_s
                                  << true << QVariant(true);
        // The two administrator rows split on whether the school is set up, which chooses the
        // school route or onboarding.
        QTest::newRow("administrator, school set up")
            << u"readyAdmin"_s << QVariant(true) << u"/school_transition?role=admin"_s << true
            << QVariant(true);
        QTest::newRow("administrator, school not set up")
            << u"newAdmin"_s << QVariant(true) << u"/admin_onboarding"_s << true << QVariant(true);
        QTest::newRow("forced password change")
            << u"mustChange"_s << QVariant(true) << u"/force_password_change"_s << true << QVariant(true);
        // Treated as the login page treats it: signed out (which forgets auto_login), never a workspace.
        QTest::newRow("not approved, even with a forced change")
            << u"unapproved"_s << QVariant(true) << u"/welcome"_s << false << absent;
    }
    void decision() {
        QFETCH(QString, account);
        QFETCH(QVariant, autoLogin);
        QFETCH(QString, location);
        QFETCH(bool, stillSignedIn);
        QFETCH(QVariant, autoLoginAfter);

        auto client = clientFor(*m_server);
        if (!account.isEmpty()) {
            const auto user = m_accounts->byName(account);
            await(client->auth().signInWithPassword(user.email, user.password));
        }
        // Written only when the row gives a value, so the absent rows leave no key at all.
        if (autoLogin.isValid()) LocalStorageService::saveBool(u"auto_login"_s, autoLogin.toBool());

        QCOMPARE(decide(client), StartupOutcome::navigate(location));
        QCOMPARE(bool(client->auth().currentSession()), stillSignedIn);
        const auto stored = LocalStorageService::loadBool(u"auto_login"_s);
        // loadBool returns an optional; an empty one becomes an invalid QVariant so it compares
        // equal to the row's absent column.
        QCOMPARE(stored ? QVariant(*stored) : QVariant(), autoLoginAfter);
        // Every outcome that keeps the session must also have stored the account's school as the
        // selected one.
        if (stillSignedIn)
            QCOMPARE(LocalStorageService::loadString(u"selected_school_id"_s),
                     std::optional<QString>(m_accounts->byName(account).schoolId));
    }

    void minimumVersionGate_data() {
        QTest::addColumn<QJsonValue>("minimum"); // undefined: no row
        QTest::addColumn<bool>("stopped");
        QTest::newRow("newer minimum") << QJsonValue(u"99.0.0"_s) << true;
        // A two-part minimum is accepted and does not stop the start.
        QTest::newRow("older minimum") << QJsonValue(u"0.9"_s) << false;
        // A row whose value is null does not stop the start either.
        QTest::newRow("row without value") << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("no row") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void minimumVersionGate() {
        QFETCH(QJsonValue, minimum);
        QFETCH(bool, stopped);
        if (minimum.isUndefined()) {
            // init has just seeded the row, so it is deleted over REST with the service key, and
            // the table is then checked to be empty.
            const auto reply =
                m_server->send("DELETE", u"/rest/v1/app_config?key=eq.min_required_version"_s,
                               {{"apikey", m_server->serviceKey().toUtf8()},
                                {"authorization", "Bearer " + m_server->serviceKey().toUtf8()}});
            QVERIFY2(reply.status < 300, reply.body.constData());
            QVERIFY(m_server->rows(u"app_config"_s).isEmpty());
        } else {
            setMinimumVersion(minimum);
        }
        auto client = clientFor(*m_server);
        await(client->auth().signInWithPassword(m_accounts->parent.email, m_accounts->parent.password));
        LocalStorageService::saveBool(u"auto_login"_s, true);
        const StartupOutcome outcome = decide(client);
        if (stopped) {
            QCOMPARE(outcome.kind, StartupOutcome::Kind::ForceUpdate);
            // A forced update leaves the session in place.
            QVERIFY(client->auth().currentSession()); // nothing else happened
        } else {
            QCOMPARE(outcome, StartupOutcome::navigate(u"/school_transition?role=parent"_s));
        }
    }

    void withoutClientOrPageNothingIsCalled() {
        // With no client the decision lands on welcome and makes no call.
        QCOMPARE(decide(nullptr), StartupOutcome::navigate(u"/welcome"_s));
        // A page already gone: the decision still ends the session it had to end, and navigates nowhere.
        auto client = clientFor(*m_server);
        await(client->auth().signInWithPassword(m_accounts->parent.email, m_accounts->parent.password));
        QCOMPARE(decide(client, false).kind, StartupOutcome::Kind::Stop);
        QVERIFY(!client->auth().currentSession());
    }

    // The whole page: intro, then the decision at 3.9 s.
    void splashPage_data() {
        QTest::addColumn<bool>("withClient");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("updateDialog");
        QTest::newRow("backend not configured") << false << u"0.0.1"_s << u"/welcome"_s << false;
        QTest::newRow("outdated application") << true << u"99.0.0"_s << u"/splash"_s << true;
    }
    void splashPage() {
        QFETCH(bool, withClient);
        QFETCH(QString, minimum);
        QFETCH(QString, location);
        QFETCH(bool, updateDialog);
        setMinimumVersion(minimum);
        QElapsedTimer sinceStart;
        sinceStart.start();
        Harness harness(
            withClient ? clientFor(*m_server) : nullptr, u"/splash"_s,
            {{u"/splash"_s, [](const ScreenContext& c) -> QWidget* { return new SplashScreen(c); }}});
        QVERIFY(harness.page<SplashScreen>());
        // Measured from before the page was built: on a loaded machine building it can take a while.
        QTest::qWait(std::max<qint64>(0, SplashScreen::decisionAtMs - 300 - sinceStart.elapsed()));
        // Skipped when less than 100 ms remain before the decision, so a slow machine does not
        // race the navigation.
        if (sinceStart.elapsed() < SplashScreen::decisionAtMs - 100)
            QCOMPARE(harness.location(), u"/splash"_s);
        if (updateDialog) {
            // Polled up to 3 s because the dialog appears only once the decision time has passed.
            QTRY_VERIFY_WITH_TIMEOUT(harness.window()->findChild<QWidget*>(u"forceUpdateDialog"_s), 3000);
            auto* overlay = AppUI::topmostOverlay(harness.window());
            QVERIFY(overlay);
            QTest::keyClick(overlay, Qt::Key_Escape); // cannot be dismissed
            QTest::qWait(300);
            QVERIFY(harness.window()->findChild<QWidget*>(u"forceUpdateDialog"_s));
            // With recording on, addresses the app opens are collected, so the click can be
            // counted.
            SystemOpener::setRecording(true);
            SystemOpener::clearOpenedUrls();
            auto* button = harness.window()->findChild<QPushButton*>(u"updateNowButton"_s);
            QVERIFY(button);
            QCOMPARE(button->accessibleName(), u"Aggiorna ora"_s);
            button->click();
            // One click opens exactly one address.
            QCOMPARE(SystemOpener::openedUrls().size(), 1);
            SystemOpener::setRecording(false);
            QVERIFY(harness.window()->findChild<QWidget*>(u"forceUpdateDialog"_s)); // stays open
            QCOMPARE(harness.location(), location);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(harness.location(), location, 3000);
        }
        // With a client, the provider container must still hold it after startup.
        QVERIFY(!withClient || harness.container().read(supabaseClientProvider));
    }
};

PIMBROOK_TEST_CLASS(StartupTest)
#include "test_startup.moc"
