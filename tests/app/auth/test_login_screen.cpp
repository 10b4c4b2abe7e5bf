/*
 * Drives `LoginScreen` through `Harness` against a `TestServer` with seeded `Accounts`. It checks
 * where each sign-in lands, what `LocalStorageService` remembers or forgets, the messages shown,
 * demo mode, the registration help dialog and the web links. The server and accounts are built
 * once in `initTestCase` and shared, and `init` resets the preferences in `m_dir` before every
 * test. Each test opens a fresh harness through `open`, and awaits `handleLogin` so that its
 * effects are checked after it has finished.
 */
#include "auth_fixture.h"
#include "screens/auth/login_screen.h"
#include "test_registry.h"
#include "widgets/app_ui.h"
#include "widgets/error_handler.h"
#include "widgets/sign_out_to_login.h"
#include "widgets/text_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QToolButton>

using namespace authtest;

class LoginScreenTest : public QObject {
    Q_OBJECT

private:
    // Shared by every test except `silentServerIsNamed`, which builds its own server so that
    // stopping it leaves this one running.
    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<Accounts> m_accounts;
    QTemporaryDir m_dir;

    // Builds the only route the harness needs; every other path is only checked through
    // `location()`.
    static Harness::Builder loginPage() {
        return [](const ScreenContext& c) -> QWidget* { return new LoginScreen(c); };
    }
    // A login page with the help already acknowledged, so no dialog covers it.
    std::unique_ptr<Harness> open(std::shared_ptr<supabase::SupabaseClient> client) {
        // Saved before the harness builds the page, because the help dialog is decided as the page
        // opens; `registrationHelp` shows it appearing when this key is unset.
        LocalStorageService::saveBool(u"has_seen_registration_tutorial"_s, true);
        return std::make_unique<Harness>(std::move(client), u"/login"_s,
                                         QList<QPair<QString, Harness::Builder>>{{u"/login"_s, loginPage()}});
    }
    // Sets the text directly with no key events, so it never counts as an edit.
    // `aStoredPasswordCannotBeRevealed` uses key clicks for that reason.
    static void type(LoginScreen* page, const QString& email, const QString& password) {
        page->findChild<QLineEdit*>(u"emailLineEdit"_s)->setText(email);
        page->findChild<QLineEdit*>(u"passwordLineEdit"_s)->setText(password);
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<testsupport::TestServer>();
        m_accounts = std::make_unique<Accounts>(*m_server);
    }
    void init() { resetPreferences(m_dir); }

    void blankInputIsRefused_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::newRow("e-mail of blanks") << u"   "_s << u"password123"_s;
        QTest::newRow("empty password") << u"parent@pronta.it"_s << QString();
    }
    // Demo mode is switched on first, so the test can prove that a refused form changes nothing.
    // By contrast, `failedSignIn` shows that a real attempt switches demo mode off even when it
    // fails.
    void blankInputIsRefused() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        auto client = clientFor(*m_server);
        auto h = open(client);
        h->container().setState(isDemoModeProvider, true);
        auto* page = h->page<LoginScreen>();
        type(page, email, password);
        await(page->handleLogin());
        QCOMPARE(h->messages(), QStringList{u"Inserisci email e password"_s});
        QVERIFY(!page->isLoading());
        QVERIFY(h->container().read(isDemoModeProvider)); // nothing else changed
        // No request is made, so no session exists.
        QVERIFY(!client->auth().currentSession());
    }

    // Where each account lands, with the e-mail trimmed for the sign-in and for what is remembered.
    void signInLands_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("location");
        // Each row names an account known to `Accounts::byName` and the route its role leads to.
        // An administrator whose school is not set up goes to onboarding instead, and an account
        // that must change its password goes to the forced change.
        QTest::newRow("parent") << u"parent"_s << u"/school_transition?role=parent"_s;
        QTest::newRow("educator") << u"educator"_s << u"/school_transition?role=educator"_s;
        QTest::newRow("delegate") << u"delegate"_s << u"/school_transition?role=delegate"_s;
        QTest::newRow("administrator, school set up")
            << u"readyAdmin"_s << u"/school_transition?role=admin"_s;
        QTest::newRow("administrator, school not set up") << u"newAdmin"_s << u"/admin_onboarding"_s;
        QTest::newRow("forced password change") << u"mustChange"_s << u"/force_password_change"_s;
    }
    void signInLands() {
        QFETCH(QString, account);
        QFETCH(QString, location);
        const auto user = m_accounts->byName(account);
        auto client = clientFor(*m_server);
        auto h = open(client);
        h->container().setState(isDemoModeProvider, true);
        // A demo role is set too, so the test can prove that a real sign-in clears both demo
        // states.
        h->container().setState(demoRoleProvider, std::optional<UserRole>(UserRole::parent));
        auto* page = h->page<LoginScreen>();
        // "Ricordami" starts ticked, which is why the sign-in below remembers the credentials.
        QVERIFY(page->findChild<QCheckBox*>(u"rememberMeCheckBox"_s)->isChecked());
        // The e-mail is padded with spaces and a tab. `saved_email` must then equal the bare
        // address, which proves it is trimmed both for the request and for storage.
        type(page, u"  "_s + user.email + u" \t"_s, user.password);
        await(page->handleLogin());
        QTRY_COMPARE(h->location(), location);
        QVERIFY(!h->container().read(isDemoModeProvider));
        QVERIFY(!h->container().read(demoRoleProvider).has_value());
        QCOMPARE(LocalStorageService::loadString(u"saved_email"_s), std::optional<QString>(user.email));
        QCOMPARE(LocalStorageService::loadString(u"saved_password"_s), std::optional<QString>(user.password));
        QCOMPARE(LocalStorageService::loadBool(u"auto_login"_s), std::optional<bool>(true));
        QCOMPARE(LocalStorageService::loadString(u"selected_school_id"_s),
                 std::optional<QString>(user.schoolId));
        QVERIFY(h->messages().isEmpty());
    }

    // The sign-in reads the profile once, the one the app keeps: while pages of the app watch it, the
    // sign-in's event makes it read afresh, and the sign-in waits for that read instead of making its own.
    void signInReadsTheProfileOnce() {
        QStringList log;
        // Every request line the server logs is collected, so the profile reads can be counted.
        m_server->setLogSink([&log](const QString& line) { log.append(line); });
        auto client = clientFor(*m_server);
        auto h = open(client);
        auto* page = h->page<LoginScreen>();
        // Keeping a listener on the profile provider makes the app watch it the way open pages do.
        // The first read must finish before the log is cleared, so that only reads caused by the
        // sign-in are counted.
        const auto watching = h->container().listen(currentUserProfileProvider, page, [](const auto&) {});
        QTRY_VERIFY(!h->container().read(currentUserProfileProvider).isLoading());
        log.clear();
        const auto user = m_accounts->parent;
        type(page, user.email, user.password);
        await(page->handleLogin());
        QTRY_COMPARE(h->location(), u"/school_transition?role=parent"_s);
        // The sink is removed before `log`, which it captures by reference, goes out of scope
        // while the shared server lives on.
        m_server->setLogSink({});
        // Counts `GET` requests to `/rest/v1/profiles` with a query string. Exactly one means the
        // sign-in reused the provider's read instead of making its own.
        QCOMPARE(log.filter(QRegularExpression(u"^GET /rest/v1/profiles\\?"_s)).size(), 1);
        const auto profile = h->container().read(currentUserProfileProvider);
        QVERIFY(profile.hasValue() && profile.value().has_value());
        QCOMPARE(profile.value()->id, user.id);
    }

    // Remembered data fills the fields, the box is ticked anyway; unticked, a sign-in forgets the data.
    void rememberMeOffForgetsSavedData() {
        LocalStorageService::saveString(u"saved_email"_s, m_accounts->educator.email);
        LocalStorageService::saveString(u"saved_password"_s, m_accounts->educator.password);
        // `auto_login` is saved as false, yet the box below is still ticked.
        LocalStorageService::saveBool(u"auto_login"_s, false);
        auto h = open(clientFor(*m_server));
        auto* page = h->page<LoginScreen>();
        QCOMPARE(page->findChild<QLineEdit*>(u"emailLineEdit"_s)->text(), m_accounts->educator.email);
        QCOMPARE(page->findChild<QLineEdit*>(u"passwordLineEdit"_s)->text(), m_accounts->educator.password);
        auto* remember = page->findChild<QCheckBox*>(u"rememberMeCheckBox"_s);
        QVERIFY(remember->isChecked());
        remember->setChecked(false);
        // A real click on the login button covers the button's own path. The location is awaited
        // because nothing here awaits the sign-in.
        QTest::mouseClick(page->findChild<QPushButton*>(u"loginButton"_s), Qt::LeftButton);
        QTRY_COMPARE(h->location(), u"/school_transition?role=educator"_s);
        QCOMPARE(LocalStorageService::loadString(u"saved_email"_s), std::nullopt);
        QCOMPARE(LocalStorageService::loadString(u"saved_password"_s), std::nullopt);
        // With the box unticked, the credentials are removed but `auto_login` is stored as false
        // rather than removed.
        QCOMPARE(LocalStorageService::loadBool(u"auto_login"_s), std::optional<bool>(false));
    }

    // A school PC is shared: a password filled from the credential store signs in but cannot be shown.
    // The first edit empties the field, so the eye only ever shows what the person typed.
    void aStoredPasswordCannotBeRevealed_data() {
        // The key is stored as an `int` and cast back to `Qt::Key` when used.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("left"); // the field's text after the key
        QTest::newRow("typed into") << int(Qt::Key_X) << u"x"_s;
        QTest::newRow("cleared") << int(Qt::Key_Backspace) << QString();
        QTest::newRow("deleted forward") << int(Qt::Key_Delete) << QString();
    }
    void aStoredPasswordCannotBeRevealed() {
        QFETCH(int, key);
        QFETCH(QString, left);
        LocalStorageService::saveString(u"saved_email"_s, m_accounts->educator.email);
        LocalStorageService::saveString(u"saved_password"_s, m_accounts->educator.password);
        auto h = open(clientFor(*m_server));
        auto* page = h->page<LoginScreen>();
        auto* field = page->findChild<QLineEdit*>(u"passwordLineEdit"_s);
        auto* eye = page->findChild<QToolButton*>(u"passwordLineEditToggleButton"_s);
        QVERIFY(field && eye);
        QCOMPARE(field->text(), m_accounts->educator.password);
        // The eye is disabled while the field holds the stored password. The click below is
        // therefore ignored and the echo mode stays `Password`.
        QVERIFY(!eye->isEnabled());
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        // Navigation keys do not count as an edit.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Left);
        QTest::keyClick(field, Qt::Key_Home);
        QVERIFY(!eye->isEnabled());

        // The first edit empties the field before it applies. `X` leaves only "x`, and Backspace
        // or Delete leave it empty. After that the eye is enabled and can reveal only what was
        // typed.
        QTest::keyClick(field, Qt::Key(key));
        QCOMPARE(field->text(), left);
        QVERIFY(eye->isEnabled());
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(field->echoMode(), QLineEdit::Normal);
        QVERIFY(!field->text().contains(m_accounts->educator.password));
    }

    // "Esci" and back at the login: the password is there (still hidden) only when "Ricordami" was ticked.
    void afterSigningOutThePasswordStaysOnlyWhenRemembered_data() {
        QTest::addColumn<bool>("remember");
        QTest::newRow("Ricordami ticked") << true;
        QTest::newRow("Ricordami not ticked") << false;
    }
    void afterSigningOutThePasswordStaysOnlyWhenRemembered() {
        QFETCH(bool, remember);
        auto h = open(clientFor(*m_server));
        auto* page = h->page<LoginScreen>();
        type(page, m_accounts->parent.email, m_accounts->parent.password);
        page->findChild<QCheckBox*>(u"rememberMeCheckBox"_s)->setChecked(remember);
        await(page->handleLogin());
        QTRY_COMPARE(h->location(), u"/school_transition?role=parent"_s);

        // Signing out goes back to the login page, which is built again. That is why the new page
        // is awaited and then looked up afresh.
        await(signOutToLogin(h->container(), &h->router()));
        QTRY_VERIFY(h->page<LoginScreen>());
        auto* again = h->page<LoginScreen>();
        auto* field = again->findChild<QLineEdit*>(u"passwordLineEdit"_s);
        auto* eye = again->findChild<QToolButton*>(u"passwordLineEditToggleButton"_s);
        QCOMPARE(field->text(), remember ? m_accounts->parent.password : QString());
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        // With the password restored from storage the eye stays disabled. With nothing restored
        // the field is empty and the eye is enabled.
        QCOMPARE(eye->isEnabled(), !remember);
    }

    // A desktop without a credential store: "Ricordami" cannot work, so it starts unticked, and the person
    // who ticks it is told so at the first sign-in (not at every one); the password never reaches the file.
    void withoutACredentialStoreThePersonIsToldOnce() {
        // The credential store reports itself unavailable, so `canKeepSecrets()` becomes false.
        // The preferences file is deleted first so that `init` starts from an empty file.
        auto store = std::make_shared<MemoryCredentialStore>();
        store->setUnavailable();
        QFile::remove(m_dir.filePath(u"preferences.ini"_s));
        await(LocalStorageService::init(m_dir.filePath(u"preferences.ini"_s), store));
        QVERIFY(!LocalStorageService::canKeepSecrets());
        const QString notice =
            u"Questo computer non può ricordare l'accesso: al prossimo avvio dovrai inserire "
            "di nuovo email e password."_s;
        // Two sign-ins in a row: the notice is expected only on the first, which proves it is
        // shown once and not on every sign-in.
        for (const bool first : {true, false}) {
            auto client = clientFor(*m_server);
            auto h = open(client);
            auto* page = h->page<LoginScreen>();
            // Unticked by default here: ticked by hand, it cannot keep its promise and says so.
            auto* remember = page->findChild<QCheckBox*>(u"rememberMeCheckBox"_s);
            QVERIFY(!remember->isChecked());
            remember->setChecked(true);
            type(page, m_accounts->parent.email, m_accounts->parent.password);
            await(page->handleLogin());
            QTRY_COMPARE(h->location(), u"/school_transition?role=parent"_s);
            QCOMPARE(h->messages(), first ? QStringList{notice} : QStringList());
        }
        // Flushed so that the file on disk holds everything saved before its bytes are searched
        // for the password.
        await(LocalStorageService::flush());
        QFile file(m_dir.filePath(u"preferences.ini"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(m_accounts->parent.password.toUtf8()));
        // Nothing was written to the store either, although "Ricordami" was ticked.
        QVERIFY(store->entries().isEmpty());
    }

    // An account waiting for approval is signed out with the waiting message, even with a forced change.
    void unapprovedAccountIsSignedOut() {
        auto client = clientFor(*m_server);
        auto h = open(client);
        // `auto_login` is saved as true so that its removal proves the sign-out cleared it. The
        // remembered e-mail and the selected school are also expected to be absent.
        LocalStorageService::saveBool(u"auto_login"_s, true);
        auto* page = h->page<LoginScreen>();
        type(page, m_accounts->unapproved.email, m_accounts->unapproved.password);
        await(page->handleLogin());
        QCOMPARE(h->messages(),
                 QStringList{u"Il tuo account è in attesa di approvazione dall'amministratore."_s});
        QCOMPARE(h->location(), u"/login"_s);
        QVERIFY(!client->auth().currentSession());
        QCOMPARE(LocalStorageService::loadBool(u"auto_login"_s), std::nullopt);
        QCOMPARE(LocalStorageService::loadString(u"saved_email"_s), std::nullopt);
        QCOMPARE(LocalStorageService::loadString(u"selected_school_id"_s), std::nullopt);
        QVERIFY(!page->isLoading());
    }

    void failedSignIn_data() {
        // With `withClient` false the harness gets a null client. The attempt then fails with the
        // same message as wrong credentials.
        QTest::addColumn<bool>("withClient");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << true << u"wrong-password"_s;
        // A password made of blanks is not refused up front like an empty one; it is sent and
        // rejected by the server.
        QTest::newRow("password of blanks is sent as typed") << true << u"      "_s;
        QTest::newRow("backend client never made") << false << u"password123"_s;
    }
    void failedSignIn() {
        QFETCH(bool, withClient);
        QFETCH(QString, password);
        auto h = open(withClient ? clientFor(*m_server) : nullptr);
        h->container().setState(isDemoModeProvider, true);
        auto* page = h->page<LoginScreen>();
        type(page, m_accounts->parent.email, password);
        await(page->handleLogin());
        QCOMPARE(h->messages(), QStringList{u"Credenziali non valide o errore di connessione."_s});
        QVERIFY(!page->isLoading());
        QVERIFY(!h->container().read(isDemoModeProvider)); // switched off even though it failed
        QCOMPARE(h->location(), u"/login"_s);
    }

    // A server that is off, or an address where nothing answers (the office PC switched off), is named as
    // the school's server, within ten seconds; the same page signs in once it answers again.
    void silentServerIsNamed_data() {
        QTest::addColumn<bool>("switchedOff");
        QTest::newRow("server switched off") << true;
        QTest::newRow("address where nothing answers") << false;
    }
    void silentServerIsNamed() {
        QFETCH(bool, switchedOff);
        // Accepts the connection but never replies. Because the client address below uses `https`,
        // the TLS handshake never completes, so only the client's own limit ends the attempt.
        QTcpServer silent; // takes the connection and never says a word: no handshake ever ends
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        testsupport::TestServer server;
        Accounts accounts(server);
        const QUrl working = server.url();
        QUrl address = working;
        // Either the real backend is stopped at its known address, or the client is pointed at the
        // silent listener's port.
        if (switchedOff) {
            server.backend().stop();
        } else {
            address = QUrl(u"https://127.0.0.1:%1"_s.arg(silent.serverPort()));
        }
        auto h = open(clientAt(address, server));
        auto* page = h->page<LoginScreen>();
        type(page, accounts.parent.email, accounts.parent.password);
        QElapsedTimer clock;
        clock.start();
        await(page->handleLogin());
        // The 10000 ms bound matches the ten seconds promised above, and the elapsed time is
        // printed if it fails.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(h->messages(), QStringList{ErrorHandler::serverUnreachableMessage()});
        QVERIFY(!page->isLoading());

        // Only the stopped server can come back. The silent listener never answers, so that row
        // ends here.
        if (!switchedOff) return;
        // The backend listens again on the same port as before, so the unchanged client address
        // reaches it. The same page then signs in without being rebuilt.
        QVERIFY(server.backend().listen(QHostAddress::LocalHost, quint16(working.port())) != 0);
        await(page->handleLogin());
        QCOMPARE(h->location(), u"/school_transition?role=parent"_s);
    }

    void demoButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<UserRole>("role");
        QTest::addColumn<QString>("location");
        // Each row's tag equals the button's accessible name, which the test compares through
        // `QTest::currentDataTag()`.
        QTest::newRow("Admin") << u"demoAdminButton"_s << UserRole::admin
                               << u"/school_transition?role=admin"_s;
        QTest::newRow("Educatore") << u"demoEducatorButton"_s << UserRole::educator
                                   << u"/school_transition?role=educator"_s;
        QTest::newRow("Genitore") << u"demoParentButton"_s << UserRole::parent
                                  << u"/school_transition?role=parent"_s;
    }
    void demoButtons() {
        QFETCH(QString, button);
        QFETCH(UserRole, role);
        QFETCH(QString, location);
        auto client = clientFor(*m_server);
        auto h = open(client);
        auto* page = h->page<LoginScreen>();
        auto* demo = page->findChild<QPushButton*>(button);
        QVERIFY(demo);
        QCOMPARE(demo->accessibleName(), QString::fromLatin1(QTest::currentDataTag()));
        QTest::mouseClick(demo, Qt::LeftButton);
        // The demo state is set during the click, before any delay passes.
        QVERIFY(h->container().read(isDemoModeProvider));
        QCOMPARE(h->container().read(demoRoleProvider), std::optional<UserRole>(role));
        QVERIFY(page->isLoading());
        QVERIFY(demo->isEnabled()); // stays usable while loading
        // 200 ms before `demoDelayMs` the page must still be on `/login`. `QTRY_COMPARE` then
        // waits for the navigation that follows the delay.
        QTest::qWait(LoginScreen::demoDelayMs - 200);
        QCOMPARE(h->location(), u"/login"_s);
        QTRY_COMPARE(h->location(), location);
        // Demo mode makes no sign-in and stores no `auto_login`.
        QVERIFY(!client->auth().currentSession());
        QCOMPARE(LocalStorageService::loadBool(u"auto_login"_s), std::nullopt);
    }

    // Shown by itself until acknowledged from an automatic opening; from the info icon it never counts.
    void registrationHelp() {
        // Unlike the class's `open`, this one does not mark the help as seen, so the dialog can
        // appear by itself.
        auto open = [this] {
            return std::make_unique<Harness>(
                clientFor(*m_server), u"/login"_s,
                QList<QPair<QString, Harness::Builder>>{{u"/login"_s, loginPage()}});
        };
        auto dialogOf = [](Harness& h) {
            return h.window()->findChild<QWidget*>(u"registrationHelpDialog"_s);
        };
        {
            auto h = open();
            QTRY_VERIFY(dialogOf(*h));
            QCOMPARE(dialogOf(*h)->findChild<QLabel*>(u"registrationHelpTitleLabel"_s)->text(),
                     u"Come funziona la registrazione?"_s);
        }
        QCOMPARE(LocalStorageService::loadBool(u"has_seen_registration_tutorial"_s), std::nullopt);
        {
            auto h = open();
            QTRY_VERIFY(dialogOf(*h));
            dialogOf(*h)->findChild<QPushButton*>(u"acknowledgeHelpButton"_s)->click();
            QTRY_VERIFY(!dialogOf(*h));
            QCOMPARE(LocalStorageService::loadBool(u"has_seen_registration_tutorial"_s),
                     std::optional<bool>(true));
            // Shown as the page opened, it hands the keyboard to the first field once closed.
            QTRY_VERIFY(h->page<LoginScreen>()->findChild<QLineEdit*>(u"emailLineEdit"_s)->hasFocus());
        }
        // The key is removed and then saved as true, so the third page opens with the help already
        // seen.
        LocalStorageService::remove(u"has_seen_registration_tutorial"_s);
        LocalStorageService::saveBool(u"has_seen_registration_tutorial"_s, true);
        {
            auto h = open();
            // Gives a dialog that would open by itself time to appear, so its absence is
            // meaningful.
            QTest::qWait(50);
            QVERIFY(!dialogOf(*h));
            // The key is removed again. If opening from the info icon recorded it, the key would
            // reappear, and the final check expects it not to.
            LocalStorageService::remove(u"has_seen_registration_tutorial"_s);
            auto* info = h->page<LoginScreen>()->findChild<QToolButton*>(u"registrationHelpButton"_s);
            QCOMPARE(info->accessibleName(), u"Come funziona la registrazione"_s);
            // A click on the icon leaves the focus where it was: nowhere, here.
            if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
            info->click();
            QTRY_VERIFY(dialogOf(*h));
            // Escape goes to whichever widget holds focus in the dialog and closes it. Focus then
            // returns to the info button.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_VERIFY(!dialogOf(*h));
            QTRY_VERIFY(info->hasFocus());
            QCOMPARE(LocalStorageService::loadBool(u"has_seen_registration_tutorial"_s), std::nullopt);
        }
    }

    void webLinks_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        // Every link opens successfully except in the last row, where the opener reports failure
        // and the page shows its message.
        QTest::newRow("Privacy Policy")
            << u"privacyPolicyButton"_s << u"https://pagine.example/privacy"_s << true;
        QTest::newRow("Cookie Policy")
            << u"cookiePolicyButton"_s << u"https://www.pimbrook.it/cookie.html"_s << true;
        QTest::newRow("Termini") << u"termsButton"_s << u"https://www.pimbrook.it/termini.html"_s << true;
        QTest::newRow("school link") << u"instituteLinkButton"_s << u"https://www.pimbrook.it/"_s << true;
        QTest::newRow("opener fails")
            << u"termsButton"_s << u"https://www.pimbrook.it/termini.html"_s << false;
    }
    void webLinks() {
        QFETCH(QString, button);
        QFETCH(QString, address);
        QFETCH(bool, opens);
        auto h = open(clientFor(*m_server));
        // The privacy button takes its address from `PRIVACY_POLICY_URL` in the app environment.
        // The other buttons open fixed addresses.
        h->container().setState(
            appEnvironmentProvider,
            QHash<QString, QString>{{u"PRIVACY_POLICY_URL"_s, u"https://pagine.example/privacy"_s}});
        // While recording, `SystemOpener` collects the URLs it is given, and the second argument
        // of `setRecordedResult` decides whether the open reports success.
        SystemOpener::setRecording(true);
        SystemOpener::clearOpenedUrls();
        SystemOpener::setRecordedResult(true, opens);
        h->page<LoginScreen>()->findChild<QPushButton*>(button)->click();
        // Recording is switched off and the result put back to success before the checks. A
        // failing comparison would otherwise leave the opener recording for later tests.
        SystemOpener::setRecording(false);
        SystemOpener::setRecordedResult(true, true);
        QCOMPARE(SystemOpener::openedUrls(), QList<QUrl>{QUrl(address)});
        QCOMPARE(h->messages(), opens ? QStringList() : QStringList{u"Impossibile aprire il link"_s});
    }
};

// Registers the class with the test registry, and the `.moc` include provides its meta-object
// code.
PIMBROOK_TEST_CLASS(LoginScreenTest)
#include "test_login_screen.moc"
