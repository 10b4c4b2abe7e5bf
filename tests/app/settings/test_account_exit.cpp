/*
 * Tests leaving the account from the settings page: sign-out in demo and signed-in mode, sign-out
 * guarded by unsaved input kept on another tab, sign-out the server refuses, and account deletion
 * through its confirmation dialog. One in-process server lives for the whole test case, and each
 * test makes its own parent or school so deletions and sign-outs don't touch the others. Each test
 * builds a Harness on a settings or home location, waits for the settings page to show a profile
 * and then clicks the real buttons. Results are checked on the router location, the snackbar
 * messages, the client's session, the stored preferences and the server's rows.
 */
#include "refusing_front.h"
#include "screens/settings/delete_account_dialog.h"
#include "services/demo/demo_mode.h"
#include "settings_fixture.h"
#include "test_registry.h"
#include "widgets/app_ui.h"
#include "widgets/desktop_input.h"
#include "widgets/error_handler.h"
#include "widgets/modal_overlay.h"
#include "widgets/progress_button.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace settingstest;

namespace {

// Types the word into the open deletion dialog of the page and presses the confirm button.
DeleteAccountDialog* openDialogAndConfirm(SettingsScreen* screen, const QString& word) {
    // Returns null when clicking the delete button opened no dialog, so callers can fail with
    // QVERIFY instead of crashing.
    QTest::mouseClick(screen->deleteAccountButton(), Qt::LeftButton);
    DeleteAccountDialog* dialog = screen->deleteAccountDialog();
    if (!dialog) return nullptr;
    QTest::keyClicks(dialog->confirmationEdit(), word);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    return dialog;
}

} // namespace

// Shared state lasts across tests; preferences are reset before each one.
class AccountExitTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestServer> m_server;
    QString m_school;
    QTemporaryDir m_dir;
    // Bumped on each new user or school so emails and school names never collide across rows of
    // the same run.
    int m_serial = 0;

    testsupport::SeededUser newParent() {
        return m_server->createUser(m_school, u"PARENT"_s, u"parent%1@girasoli.it"_s.arg(++m_serial));
    }
    // An account counts as present while the profiles table still holds a row with its id.
    bool profileExists(const testsupport::SeededUser& user) {
        return !m_server->rows(u"profiles"_s, u"id=eq."_s + user.id).isEmpty();
    }
    // signInSession throws when the server rejects the credentials, which is read as the account
    // being gone.
    bool canSignIn(const testsupport::SeededUser& user) {
        try {
            m_server->signInSession(user.email, user.password);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

private Q_SLOTS:
    void initTestCase() {
        // Fields mark typed input through the app's input filter, as in the app.
        desktop_input::install();
        m_server = std::make_unique<testsupport::TestServer>();
        m_school = m_server->createSchool(u"Girasoli"_s, u"school_girasoli"_s);
        // The school gets an administrator besides the parents made later.
        m_server->createUser(m_school, u"ADMIN"_s, u"admin@girasoli.it"_s);
    }
    // Runs before every test function and data row, so a stored autoLogin or demo choice never
    // leaks into the next one.
    void init() { resetPreferences(m_dir); }

    // No confirmation; the page leaves for the login once the sign-out has run, demo mode goes off,
    // automatic sign-in is forgotten and the session ends.
    void signOut_data() {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QString>("start");
        QTest::newRow("demo parent") << true << u"/parent_settings"_s;
        QTest::newRow("signed-in parent") << false << u"/parent_settings"_s;
    }
    void signOut() {
        QFETCH(bool, demo);
        QFETCH(QString, start);
        const auto user = newParent();
        auto client = signedInClient(*m_server, user);
        // Set beforehand so the test can see the sign-out clearing it.
        LocalStorageService::setValue(Preferences::autoLogin, true);
        Harness h(client, start);
        // Demo mode is turned on after the harness is built, while a real session also exists; the
        // sign-out must end both.
        if (demo) {
            h.container().setState(isDemoModeProvider, true);
            h.container().setState(demoRoleProvider, std::optional<UserRole>(UserRole::parent));
        }
        SettingsScreen* screen = h.settingsWithProfile();
        QVERIFY(screen);
        // The parent's family tile shows the settings page has loaded the parent profile.
        QVERIFY(screen->tile(u"Gestione Famiglia"_s));

        QTest::mouseClick(screen->signOutButton(), Qt::LeftButton);
        QTRY_COMPARE(h.location(), u"/login"_s);
        QVERIFY(h.messages().isEmpty());
        QCOMPARE(h.container().read(isDemoModeProvider), false);
        QCOMPARE(h.container().read(demoRoleProvider), std::optional<UserRole>());
        QVERIFY(!LocalStorageService::value(Preferences::autoLogin));
        QTRY_VERIFY(!client->auth().currentSession());
        // No overlay means the sign-out asked for no confirmation.
        QVERIFY(!AppUI::topmostOverlay(h.window()));
    }

    // An address typed on a page the Home tab keeps while the person is in "Impostazioni": "Esci" asks
    // "Uscire senza salvare?" first, "Resta" keeps the page, its text and the session; a second press
    // answered "Esci" signs out. With nothing typed there it signs out at once, asking nothing.
    void signOutAsksOnlyOverKeptInput_data() {
        QTest::addColumn<bool>("typed");
        QTest::newRow("typed on a kept page") << true;
        QTest::newRow("nothing typed") << false;
    }
    void signOutAsksOnlyOverKeptInput() {
        QFETCH(bool, typed);
        const auto user = newParent();
        auto client = signedInClient(*m_server, user);
        Harness h(client, u"/parent"_s);
        QPointer<QLineEdit> address;
        // Pushes a page in the Home branch, which keeps its stack and widgets while another branch
        // is shown.
        auto pushing = h.router().pushPage([&address]() -> QWidget* {
            auto* page = new QWidget;
            page->setObjectName(u"DatiPersonali"_s);
            address = new QLineEdit(page);
            address->setObjectName(u"addressLineEdit"_s);
            (new QVBoxLayout(page))->addWidget(address);
            return page;
        });
        Q_UNUSED(pushing)
        QTRY_VERIFY(address && address->isVisible());
        address->setFocus();
        if (typed) QTest::keyClicks(address, u"Via Roma 1"_s);
        h.router().go(u"/parent_settings"_s);
        SettingsScreen* screen = h.settingsWithProfile();
        QVERIFY(screen);
        // The address field still exists but is hidden, because the settings branch is now in
        // front.
        QVERIFY(address && !address->isVisible());

        QTest::mouseClick(screen->signOutButton(), Qt::LeftButton);
        if (!typed) {
            QTRY_COMPARE(h.location(), u"/login"_s);
            QVERIFY(!AppUI::topmostOverlay(h.window()));
            QTRY_VERIFY(!client->auth().currentSession());
            return;
        }
        ModalOverlay* question = nullptr;
        // Assigns inside the QTRY so the overlay found is kept for the next checks.
        QTRY_VERIFY((question = AppUI::topmostOverlay(h.window())));
        QCOMPARE(question->accessibleName(), u"Uscire senza salvare?"_s);
        // Clicks every button in the topmost overlay whose text matches; nothing is clicked if
        // none does.
        const auto answer = [&](const QString& text) {
            for (QPushButton* button : AppUI::topmostOverlay(h.window())->findChildren<QPushButton*>())
                if (button->text() == text) button->click();
        };
        answer(u"Resta"_s);
        // The overlay may still be there while it closes, so a closing overlay also counts as
        // gone.
        QTRY_VERIFY(!AppUI::topmostOverlay(h.window()) || AppUI::topmostOverlay(h.window())->isClosing());
        QCOMPARE(h.location(), u"/parent_settings"_s);
        QVERIFY(address && address->text() == u"Via Roma 1"_s);
        QVERIFY(client->auth().currentSession());
        // The button is disabled while the question is open and must work again before the second
        // press.
        QTRY_VERIFY(screen->signOutButton()->isEnabled());

        QTest::mouseClick(screen->signOutButton(), Qt::LeftButton);
        // Waits for a fresh question, not the one that is still closing.
        QTRY_VERIFY(AppUI::topmostOverlay(h.window()) && !AppUI::topmostOverlay(h.window())->isClosing());
        answer(u"Esci"_s);
        QTRY_COMPARE(h.location(), u"/login"_s);
        QTRY_VERIFY(!client->auth().currentSession());
    }

    // The server refuses the logout: the person is out on this machine and on the login page, and is told
    // that the server did not confirm it.
    void signOutRefusedByTheServer() {
        const auto user = newParent();
        // Only requests whose path ends in /logout get the auth failure; everything else reaches
        // the server.
        testsupport::RefusingFront front(
            *m_server, [](const server::HttpExchange& e) { return e.path.endsWith(u"/logout"_s); },
            testsupport::RefusingFront::authFailure());
        auto client = front.client(user);
        LocalStorageService::setValue(Preferences::autoLogin, true);
        Harness h(client, u"/parent_settings"_s);
        SettingsScreen* screen = h.settingsWithProfile();
        QVERIFY(screen);

        QTest::mouseClick(screen->signOutButton(), Qt::LeftButton);
        QTRY_COMPARE(h.location(), u"/login"_s);
        QVERIFY(!client->auth().currentSession());
        QVERIFY(!LocalStorageService::value(Preferences::autoLogin));
        // QTRY for exactly one message: the refusal notice arrives after the navigation and must
        // not come twice.
        QTRY_COMPARE(h.messages().size(), 1);
        QVERIFY2(h.messages().first().startsWith(u"Sei uscito da questo computer, ma il server non ha "
                                                 "confermato l'uscita."_s),
                 qPrintable(h.messages().first()));
    }

    // Capitals required, blanks around the word allowed.
    void confirmationWord_data() {
        // Rows cover the accepted forms, blanks trimmed and capitals kept, and near misses that
        // must be refused.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the word") << u"ELIMINA"_s << true;
        QTest::newRow("blanks around it") << u"  ELIMINA  "_s << true;
        QTest::newRow("small letters") << u"elimina"_s << false;
        QTest::newRow("capital initial only") << u"Elimina"_s << false;
        QTest::newRow("blank inside") << u"ELI MINA"_s << false;
        QTest::newRow("with a full stop") << u"ELIMINA."_s << false;
        QTest::newRow("nothing") << QString() << false;
    }
    void confirmationWord() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        int calls = 0;
        // The deletion action only counts its calls, so no server is involved.
        DeleteAccountDialog dialog([&calls]() -> QCoro::Task<> {
            ++calls;
            co_return;
        });
        QTest::keyClicks(dialog.confirmationEdit(), typed);
        QCOMPARE(dialog.confirmButton()->isEnabled(), accepted);
        QVERIFY(dialog.cancelButton()->isEnabled());
        // Calls confirm directly even when the button is disabled; a count of zero then shows
        // confirm checks the word itself.
        await(dialog.confirm());
        QCOMPARE(calls, accepted ? 1 : 0);
    }

    void deletionRemovesTheAccountAndSignsOut() {
        const auto user = newParent();
        auto client = signedInClient(*m_server, user);
        Harness h(client, u"/parent_settings"_s);
        SettingsScreen* screen = h.settingsWithProfile();
        QVERIFY(screen);
        DeleteAccountDialog* dialog = openDialogAndConfirm(screen, u"ELIMINA"_s);
        QVERIFY(dialog);
        // Straight after the click, before the server answers, the dialog is deleting and locks
        // both buttons.
        QVERIFY(dialog->isDeleting());
        QVERIFY(!dialog->cancelButton()->isEnabled());
        QVERIFY(!dialog->confirmButton()->isEnabled());
        QVERIFY(dialog->confirmButton()->isBusy());

        QTRY_COMPARE(h.location(), u"/login"_s);
        QTRY_VERIFY(!AppUI::topmostOverlay(h.window()));
        // Checked on the server: the profile row is gone and the credentials no longer sign in.
        QVERIFY(!profileExists(user));
        QVERIFY(!canSignIn(user));
        QVERIFY(!client->auth().currentSession());
        QVERIFY(h.messages().isEmpty());
    }

    // The dialog stays open with the typed word and both buttons working again; the account stays.
    void deletionFailureKeepsTheDialog_data() {
        QTest::addColumn<bool>("lastAdministrator");
        QTest::addColumn<QString>("message");
        QTest::newRow("connection down") << false << ErrorHandler::serverUnreachableMessage();
        QTest::newRow("last administrator of the school")
            << true << u"Errore database: qualcosa è andato storto. Riprova più tardi. (Codice: P0001)"_s;
    }
    void deletionFailureKeepsTheDialog() {
        QFETCH(bool, lastAdministrator);
        QFETCH(QString, message);
        // A fresh school per row; in the administrator row its only administrator is the user who
        // tries to delete.
        const QString school = m_server->createSchool(u"Sola %1"_s.arg(++m_serial));
        const auto user = lastAdministrator ? m_server->createUser(school, u"ADMIN"_s,
                                                                   u"sola%1@girasoli.it"_s.arg(m_serial))
                                            : newParent();
        auto client = signedInClient(*m_server, user);
        const QString start = lastAdministrator ? u"/admin_settings"_s : u"/parent_settings"_s;
        Harness h(client, start);
        SettingsScreen* screen = h.settingsWithProfile();
        QVERIFY(screen);
        // The port is kept so the backend can listen again at the same address the client uses.
        const quint16 port = quint16(m_server->url().port());
        // Stopping the backend gives the connection-down failure.
        if (!lastAdministrator) m_server->backend().stop();

        DeleteAccountDialog* dialog = openDialogAndConfirm(screen, u"ELIMINA"_s);
        QVERIFY(dialog);
        QTRY_VERIFY(!dialog->isDeleting());
        // Restarted before the checks below, which read the server's rows.
        if (!lastAdministrator) QCOMPARE(m_server->backend().listen(QHostAddress::LocalHost, port), port);

        QCOMPARE(h.messages(), QStringList{message});
        // The error leaves the same dialog as the overlay's content rather than closing or
        // replacing it.
        QCOMPARE(AppUI::topmostOverlay(h.window())->content(), dialog);
        QCOMPARE(dialog->confirmationEdit()->text(), u"ELIMINA"_s);
        QVERIFY(dialog->confirmButton()->isEnabled());
        QVERIFY(!dialog->confirmButton()->isBusy());
        QVERIFY(dialog->cancelButton()->isEnabled());
        QCOMPARE(h.location(), start);
        QVERIFY(profileExists(user));
        QVERIFY(client->auth().currentSession());

        // "Annulla" closes it; the next opening starts with an empty field.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!AppUI::topmostOverlay(h.window()));
        QTest::mouseClick(screen->deleteAccountButton(), Qt::LeftButton);
        QVERIFY(screen->deleteAccountDialog());
        // Reopening builds a new dialog, so the typed word and enabled state do not carry over.
        QVERIFY(screen->deleteAccountDialog() != dialog);
        QVERIFY(screen->deleteAccountDialog()->confirmationEdit()->text().isEmpty());
        QVERIFY(!screen->deleteAccountDialog()->confirmButton()->isEnabled());
    }
};

PIMBROOK_TEST_CLASS(AccountExitTest)
#include "test_account_exit.moc"
