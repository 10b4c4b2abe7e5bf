/*
 * Exercises the forced password-change page and the voluntary one against a live test server. Each
 * test seeds its own account through newUser and signs a client in. It then builds the page,
 * either bare or inside a Harness with a router, fills the shared form and sends it. It checks
 * field errors, harness messages and the route, and checks the server side through flagOf and
 * canSignIn. The server and school are made once and shared by every test, and init resets stored
 * preferences before each one.
 */
#include "auth_fixture.h"
#include "screens/auth/change_password_screen.h"
#include "screens/auth/force_password_change_screen.h"
#include "screens/auth/password_change_form.h"
#include "test_registry.h"
#include "widgets/error_handler.h"
#include "widgets/progress_button.h"
#include "widgets/text_field.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

using namespace authtest;

class PasswordChangeTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestServer> m_server;
    QString m_school;
    QTemporaryDir m_dir;
    // Incremented before each use and never reset between tests, so the first account gets 1 and
    // no e-mail address repeats within a run.
    int m_serial = 0;

    // A fresh account per test, so that changed passwords never leak into the next one.
    testsupport::SeededUser newUser(bool mustChange) {
        // Every account starts with the same old password that the tests later check through
        // canSignIn; the last argument sets the profile flag the forced page has to clear.
        return m_server->createUser(m_school, u"PARENT"_s, u"user%1@pronta.it"_s.arg(++m_serial),
                                    u"vecchia1"_s, true, {{u"requires_password_change"_s, mustChange}});
    }
    bool flagOf(const testsupport::SeededUser& user) {
        // Reads the flag from the profiles table on the server by id, not from the client, so it
        // shows what was really stored; it expects the seeded row to be there.
        return m_server->rows(u"profiles"_s, u"id=eq."_s + user.id)
            .first()
            .toObject()
            .value(u"requires_password_change"_s)
            .toBool();
    }
    // Opens a separate session through the server helper, so the client under test stays signed
    // in; any thrown exception counts as a refused password, which lets a test check both that the
    // new password works and that the old one no longer does.
    bool canSignIn(const testsupport::SeededUser& user, const QString& password) {
        try {
            m_server->signInSession(user.email, password);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    // Writes the three texts straight into the fields in the order current, new, confirmation;
    // sending is left to each test.
    static void fill(PasswordChangeForm* form, const QString& current, const QString& next,
                     const QString& confirm) {
        form->currentField()->setText(current);
        form->newField()->setText(next);
        form->confirmField()->setText(confirm);
    }
    // The harness starts on its only route, so the page exists at once and location() shows
    // whether the page navigated away.
    std::unique_ptr<Harness> forcedPage(std::shared_ptr<supabase::SupabaseClient> client) {
        return std::make_unique<Harness>(
            std::move(client), u"/force_password_change"_s,
            QList<QPair<QString, Harness::Builder>>{
                {u"/force_password_change"_s,
                 [](const ScreenContext& c) -> QWidget* { return new ForcePasswordChangeScreen(c); }}});
    }

private Q_SLOTS:
    // Runs once, so every test shares this server and school; that is why each test makes its own
    // account.
    void initTestCase() {
        m_server = std::make_unique<testsupport::TestServer>();
        m_school = m_server->createSchool(u"Pronta"_s, u"school_ready"_s);
    }
    // Runs before every test and data row, clearing the preferences kept in the temporary
    // directory so a stored choice cannot carry into the next test.
    void init() { resetPreferences(m_dir); }

    // Nothing is sent while a rule fails; the messages differ between the two pages only for length.
    void validation_data() {
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("errors");
        // All fields empty: errors are expected on the current and new fields only, and the
        // confirmation column expects no message.
        QTest::newRow("forced, all empty")
            << true << QStringList{{}, {}, {}}
            << QStringList{
                   u"Inserisci la password attuale"_s, u"La password deve avere almeno 6 caratteri"_s, {}};
        // Five characters is one short of the six-character rule; the voluntary page words that
        // error more briefly.
        QTest::newRow("voluntary, five characters")
            << false << QStringList{u"vecchia1"_s, u"abcde"_s, u"abcde"_s}
            << QStringList{{}, u"Almeno 6 caratteri"_s, {}};
        // Only a trailing blank differs, so new and confirmation are expected to be compared
        // exactly, without trimming.
        QTest::newRow("confirmation differs by a trailing blank")
            << true << QStringList{u"vecchia1"_s, u"abcdef"_s, u"abcdef "_s}
            << QStringList{{}, {}, u"Le password non coincidono"_s};
    }
    void validation() {
        QFETCH(bool, forced);
        QFETCH(QStringList, input);
        QFETCH(QStringList, errors);
        // The flag is set on the voluntary rows too, so the closing check that it is still set
        // shows nothing was sent on either page.
        const auto user = newUser(true);
        auto client = clientFor(*m_server);
        await(client->auth().signInWithPassword(user.email, user.password));
        state::ProviderContainer container;
        container.setState(supabaseClientProvider, client);
        // A bare router with a placeholder route: these pages are built without a Harness, so only
        // field errors and server state are checked, not navigation.
        Router router(RouteTable{GoRoute{u"/"_s, [](const RouteState&) { return new QWidget; }}}, u"/"_s);
        // page owns the screen and deletes it when the test ends; form is a raw pointer into it
        // and must not be used after that.
        std::unique_ptr<QWidget> page;
        PasswordChangeForm* form = nullptr;
        if (forced) {
            auto* p = new ForcePasswordChangeScreen({container, router});
            page.reset(p);
            form = p->form();
            fill(form, input[0], input[1], input[2]);
            // Called directly and awaited, so the errors are already set when they are compared.
            await(p->updatePassword());
        } else {
            auto* p = new ChangePasswordScreen({container, router});
            page.reset(p);
            form = p->form();
            fill(form, input[0], input[1], input[2]);
            await(p->updatePassword());
        }
        // An empty string in the expected list means that field must show no error at all.
        QCOMPARE((QStringList{form->currentField()->errorText(), form->newField()->errorText(),
                              form->confirmField()->errorText()}),
                 errors);
        // The old password still signs in and the flag is still set: together these show no change
        // reached the server.
        QVERIFY(canSignIn(user, u"vecchia1"_s));
        QVERIFY(flagOf(user));
    }

    void forcedWrongCurrentPassword() {
        const auto user = newUser(true);
        auto client = clientFor(*m_server);
        await(client->auth().signInWithPassword(user.email, user.password));
        auto h = forcedPage(client);
        auto* page = h->page<ForcePasswordChangeScreen>();
        fill(page->form(), u"sbagliata"_s, u"nuova123"_s, u"nuova123"_s);
        await(page->updatePassword());
        // Exactly one message, and the route has not moved off the forced page.
        QCOMPARE(h->messages(), QStringList{u"La password attuale non è corretta."_s});
        QCOMPARE(h->location(), u"/force_password_change"_s);
        QVERIFY(flagOf(user));
        QVERIFY(canSignIn(user, u"vecchia1"_s));
        // Loading must be over after the await, or a second attempt could not be sent.
        QVERIFY(!page->isLoading());
        QCOMPARE(page->form()->newField()->text(), u"nuova123"_s); // ready for another try
    }

    void forcedChangeClearsTheFlagAndRestarts() {
        const auto user = newUser(true);
        auto client = clientFor(*m_server);
        await(client->auth().signInWithPassword(user.email, user.password));
        auto h = forcedPage(client);
        auto* page = h->page<ForcePasswordChangeScreen>();
        fill(page->form(), u"vecchia1"_s, u"nuova123"_s, u"nuova123"_s);
        // Sent through a real click on the submit button; the change and the navigation happen
        // asynchronously, hence the polling comparison below.
        QTest::mouseClick(page->form()->submitButton(), Qt::LeftButton);
        // After a forced change the app starts over at the splash route instead of going straight
        // on.
        QTRY_COMPARE(h->location(), u"/splash"_s);
        QCOMPARE(h->messages(), QStringList{u"Password aggiornata con successo!"_s});
        QVERIFY(!flagOf(user));
        QVERIFY(canSignIn(user, u"nuova123"_s));
        // The old password is refused, so the server really replaced it.
        QVERIFY(!canSignIn(user, u"vecchia1"_s));
    }

    // Both pages by keyboard alone: the first field has the focus, Enter walks the fields and sends from the
    // last; a refused field is focused and described by its error, so a screen reader says why.
    void keyboardAlone_data() {
        QTest::addColumn<bool>("forced");
        QTest::newRow("forced") << true;
        QTest::newRow("voluntary") << false;
    }
    void keyboardAlone() {
        QFETCH(bool, forced);
        // The flag follows the page, so the voluntary row uses an account that is not forced to
        // change.
        const auto user = newUser(forced);
        auto client = clientFor(*m_server);
        await(client->auth().signInWithPassword(user.email, user.password));
        std::unique_ptr<Harness> h;
        PasswordChangeForm* form = nullptr;
        if (forced) {
            h = forcedPage(client);
            form = h->page<ForcePasswordChangeScreen>()->form();
        } else {
            // Starts on settings with only the change route registered, so a successful change
            // that closes the page lands back on /settings.
            h = std::make_unique<Harness>(client, u"/settings"_s,
                                          QList<QPair<QString, Harness::Builder>>{
                                              {u"/change_password"_s, [](const ScreenContext& c) -> QWidget* {
                                                   return new ChangePasswordScreen(c);
                                               }}});
            // The page appears asynchronously after the push, so its presence is polled.
            auto pushed = h->router().push(u"/change_password"_s);
            Q_UNUSED(pushed)
            QTRY_VERIFY(h->page<ChangePasswordScreen>());
            form = h->page<ChangePasswordScreen>()->form();
        }
        // Polled because the focus is given only once the page is shown.
        QTRY_VERIFY(form->currentField()->lineEdit()->hasFocus());
        // Types into whichever widget has the focus at that moment, so the test follows the page's
        // own focus moves instead of picking a field itself.
        const auto typeAndEnter = [](const QString& text) {
            QWidget* field = QApplication::focusWidget();
            QTest::keyClicks(field, text);
            QTest::keyClick(field, Qt::Key_Return);
        };
        typeAndEnter(u"vecchia1"_s);
        QVERIFY(form->newField()->lineEdit()->hasFocus());
        typeAndEnter(u"abc"_s);
        QVERIFY(form->confirmField()->lineEdit()->hasFocus());
        // Three characters break the length rule, so Enter on the confirmation does not send and
        // the focus goes back to the refused new-password field.
        typeAndEnter(u"abc"_s);
        QVERIFY(!form->newField()->errorText().isEmpty());
        // The error text is copied into the accessible description, which is what a screen reader
        // announces with the field.
        QCOMPARE(form->newField()->lineEdit()->accessibleDescription(), form->newField()->errorText());
        QVERIFY(form->newField()->lineEdit()->hasFocus());
        QVERIFY(canSignIn(user, u"vecchia1"_s));

        // Selecting all makes the typed text replace the old value instead of being appended to
        // it.
        form->newField()->lineEdit()->selectAll();
        typeAndEnter(u"nuova123"_s);
        // The description is expected to be cleared once the corrected value is entered.
        QVERIFY(form->newField()->lineEdit()->accessibleDescription().isEmpty());
        form->confirmField()->lineEdit()->selectAll();
        typeAndEnter(u"nuova123"_s);
        // The pages leave differently: the forced one starts over at splash, the voluntary one
        // closes back to settings.
        QTRY_COMPARE(h->location(), forced ? u"/splash"_s : u"/settings"_s);
        QVERIFY(canSignIn(user, u"nuova123"_s));
    }

    // The password is saved but clearing the flag fails: the page says so, and the button then retries only
    // the clearing (signing in with the old password again would fail).
    void flagClearingIsRetriedAlone() {
        const auto user = newUser(true);
        auto client = clientFor(*m_server);
        await(client->auth().signInWithPassword(user.email, user.password));
        auto h = forcedPage(client);
        auto* page = h->page<ForcePasswordChangeScreen>();
        // Kept so the backend can listen on the same port again later, where the client still
        // expects the server.
        const quint16 port = quint16(m_server->url().port());
        // The server goes away right after it has saved the new password.
        QObject guard;
        // guard is the connection's context object, so the handler is dropped when guard goes out
        // of scope and cannot stop the shared server in later tests.
        connect(&client->auth(), &supabase::AuthClient::authStateChanged, &guard,
                [this](supabase::AuthEvent event) {
                    // UserUpdated is taken as the point where the new password has been saved, so
                    // the password update succeeds and the flag update that follows finds no
                    // server.
                    if (event == supabase::AuthEvent::UserUpdated) m_server->backend().stop();
                });
        fill(page->form(), u"vecchia1"_s, u"nuova123"_s, u"nuova123"_s);
        await(page->updatePassword());
        // A refused connection is the server's silence for the person, whatever its error text says.
        QCOMPARE(h->messages(), QStringList{ErrorHandler::serverUnreachableMessage()});
        QVERIFY(page->isAwaitingFlagClearing());
        auto* note = page->findChild<QLabel*>(u"passwordAlreadyChangedLabel"_s);
        QVERIFY(note->isVisible());
        QVERIFY(note->text().contains(u"già stata cambiata"_s));
        // The current-password field is made read-only while only the flag is outstanding.
        QVERIFY(page->form()->currentField()->lineEdit()->isReadOnly());
        QCOMPARE(h->location(), u"/force_password_change"_s);

        // listen returns the bound port; comparing it with the saved one shows the server is back
        // at the address the client uses.
        QCOMPARE(m_server->backend().listen(QHostAddress::LocalHost, port), port);
        // Before the retry the server is in the half-done state: new password accepted, flag still
        // set.
        QVERIFY(flagOf(user));
        QVERIFY(canSignIn(user, u"nuova123"_s));
        // Same entry point as the first attempt; the page's awaiting state decides what it sends.
        await(page->updatePassword());
        QTRY_COMPARE(h->location(), u"/splash"_s);
        QVERIFY(!flagOf(user));
    }

    void voluntaryChangeClosesThePage() {
        const auto user = newUser(false);
        auto client = clientFor(*m_server);
        await(client->auth().signInWithPassword(user.email, user.password));
        Harness h(client, u"/settings"_s, {{u"/change_password"_s, [](const ScreenContext& c) -> QWidget* {
                                                return new ChangePasswordScreen(c);
                                            }}});
        auto pushed = h.router().push(u"/change_password"_s);
        Q_UNUSED(pushed)
        QTRY_VERIFY(h.page<ChangePasswordScreen>());
        auto* page = h.page<ChangePasswordScreen>();
        // The title label tells the voluntary page apart from the forced one.
        QCOMPARE(page->findChild<QLabel*>(u"pageTitleLabel"_s)->text(), u"Modifica Password"_s);
        fill(page->form(), u"vecchia1"_s, u"nuova123"_s, u"nuova123"_s);
        await(page->updatePassword());
        QTRY_COMPARE(h.location(), u"/settings"_s);
        QCOMPARE(h.messages(), QStringList{u"Password aggiornata con successo!"_s});
        QVERIFY(canSignIn(user, u"nuova123"_s));
        // The flag was false from the start, so this only shows that a voluntary change does not
        // set it.
        QVERIFY(!flagOf(user));
    }

    // The server cannot be reached when the current password is checked: the no-connection message, the
    // page stays with the fields as typed.
    void voluntaryChangeWithoutConnection() {
        const auto user = newUser(false);
        auto client = clientFor(*m_server);
        await(client->auth().signInWithPassword(user.email, user.password));
        Harness h(client, u"/change_password"_s,
                  {{u"/change_password"_s,
                    [](const ScreenContext& c) -> QWidget* { return new ChangePasswordScreen(c); }}});
        auto* page = h.page<ChangePasswordScreen>();
        fill(page->form(), u"vecchia1"_s, u"nuova123"_s, u"nuova123"_s);
        // Stopped after filling and before sending, so the first request of updatePassword finds
        // nothing listening.
        m_server->backend().stop();
        await(page->updatePassword());
        // Restarted before the checks, because a failing QCOMPARE returns early and would
        // otherwise leave the shared server down for the tests after it.
        m_server->restart();
        QCOMPARE(h.messages(), QStringList{ErrorHandler::serverUnreachableMessage()});
        QCOMPARE(h.location(), u"/change_password"_s);
        QVERIFY(!page->isLoading());
        QCOMPARE(page->form()->currentField()->text(), u"vecchia1"_s);
        QVERIFY(canSignIn(user, u"vecchia1"_s));
    }

    // As after demo access: nobody signed in, so the generic message and nothing changes.
    void voluntaryChangeWithoutSignedInUser() {
        // This client never signs in, so there is no session for the page to use.
        Harness h(clientFor(*m_server), u"/change_password"_s,
                  {{u"/change_password"_s,
                    [](const ScreenContext& c) -> QWidget* { return new ChangePasswordScreen(c); }}});
        auto* page = h.page<ChangePasswordScreen>();
        fill(page->form(), u"vecchia1"_s, u"nuova123"_s, u"nuova123"_s);
        await(page->updatePassword());
        // The server is up here, so the generic message comes from the missing session, not from
        // the connection.
        QCOMPARE(h.messages(), QStringList{ErrorHandler::unexpectedErrorMessage()});
        QCOMPARE(h.location(), u"/change_password"_s);
        QVERIFY(!page->isLoading());
    }
};

PIMBROOK_TEST_CLASS(PasswordChangeTest)
#include "test_password_change.moc"
