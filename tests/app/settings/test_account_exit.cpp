#include "refusing_front.h"
#include "screens/settings/delete_account_dialog.h"
#include "services/demo/demo_mode.h"
#include "settings_fixture.h"
#include "test_registry.h"
#include "widgets/app_ui.h"
#include "widgets/error_handler.h"
#include "widgets/progress_button.h"

#include <QLineEdit>
#include <QPushButton>

using namespace settingstest;

namespace {

// Types the word into the open deletion dialog of the page and presses the confirm button.
DeleteAccountDialog* openDialogAndConfirm(SettingsScreen* screen, const QString& word) {
    QTest::mouseClick(screen->deleteAccountButton(), Qt::LeftButton);
    DeleteAccountDialog* dialog = screen->deleteAccountDialog();
    if (!dialog) return nullptr;
    QTest::keyClicks(dialog->confirmationEdit(), word);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    return dialog;
}

} // namespace

class AccountExitTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestServer> m_server;
    QString m_school;
    QTemporaryDir m_dir;
    int m_serial = 0;

    testsupport::SeededUser newParent() {
        return m_server->createUser(m_school, u"PARENT"_s, u"parent%1@girasoli.it"_s.arg(++m_serial));
    }
    bool profileExists(const testsupport::SeededUser& user) {
        return !m_server->rows(u"profiles"_s, u"id=eq."_s + user.id).isEmpty();
    }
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
        m_server = std::make_unique<testsupport::TestServer>();
        m_school = m_server->createSchool(u"Girasoli"_s, u"school_girasoli"_s);
        m_server->createUser(m_school, u"ADMIN"_s, u"admin@girasoli.it"_s);
    }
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
        LocalStorageService::setValue(Preferences::autoLogin, true);
        Harness h(client, start);
        if (demo) {
            h.container().setState(isDemoModeProvider, true);
            h.container().setState(demoRoleProvider, std::optional<UserRole>(UserRole::parent));
        }
        SettingsScreen* screen = h.settingsWithProfile();
        QVERIFY(screen);
        QVERIFY(screen->tile(u"Gestione Famiglia"_s));

        QTest::mouseClick(screen->signOutButton(), Qt::LeftButton);
        QTRY_COMPARE(h.location(), u"/login"_s);
        QVERIFY(h.messages().isEmpty());
        QCOMPARE(h.container().read(isDemoModeProvider), false);
        QCOMPARE(h.container().read(demoRoleProvider), std::optional<UserRole>());
        QVERIFY(!LocalStorageService::value(Preferences::autoLogin));
        QTRY_VERIFY(!client->auth().currentSession());
        QVERIFY(!AppUI::topmostOverlay(h.window()));
    }

    // The server refuses the logout: the person is out on this machine and on the login page, and is told
    // that the server did not confirm it.
    void signOutRefusedByTheServer() {
        const auto user = newParent();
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
        QTRY_COMPARE(h.messages().size(), 1);
        QVERIFY2(h.messages().first().startsWith(u"Sei uscito da questo computer, ma il server non ha "
                                                 "confermato l'uscita."_s),
                 qPrintable(h.messages().first()));
    }

    // Capitals required, blanks around the word allowed.
    void confirmationWord_data() {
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
        DeleteAccountDialog dialog([&calls]() -> QCoro::Task<> {
            ++calls;
            co_return;
        });
        QTest::keyClicks(dialog.confirmationEdit(), typed);
        QCOMPARE(dialog.confirmButton()->isEnabled(), accepted);
        QVERIFY(dialog.cancelButton()->isEnabled());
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
        QVERIFY(dialog->isDeleting());
        QVERIFY(!dialog->cancelButton()->isEnabled());
        QVERIFY(!dialog->confirmButton()->isEnabled());
        QVERIFY(dialog->confirmButton()->isBusy());

        QTRY_COMPARE(h.location(), u"/login"_s);
        QTRY_VERIFY(!AppUI::topmostOverlay(h.window()));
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
        const QString school = m_server->createSchool(u"Sola %1"_s.arg(++m_serial));
        const auto user = lastAdministrator ? m_server->createUser(school, u"ADMIN"_s,
                                                                   u"sola%1@girasoli.it"_s.arg(m_serial))
                                            : newParent();
        auto client = signedInClient(*m_server, user);
        const QString start = lastAdministrator ? u"/admin_settings"_s : u"/parent_settings"_s;
        Harness h(client, start);
        SettingsScreen* screen = h.settingsWithProfile();
        QVERIFY(screen);
        const quint16 port = quint16(m_server->url().port());
        if (!lastAdministrator) m_server->backend().stop();

        DeleteAccountDialog* dialog = openDialogAndConfirm(screen, u"ELIMINA"_s);
        QVERIFY(dialog);
        QTRY_VERIFY(!dialog->isDeleting());
        if (!lastAdministrator) QCOMPARE(m_server->backend().listen(QHostAddress::LocalHost, port), port);

        QCOMPARE(h.messages(), QStringList{message});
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
        QVERIFY(screen->deleteAccountDialog() != dialog);
        QVERIFY(screen->deleteAccountDialog()->confirmationEdit()->text().isEmpty());
        QVERIFY(!screen->deleteAccountDialog()->confirmButton()->isEnabled());
    }
};

PIMBROOK_TEST_CLASS(AccountExitTest)
#include "test_account_exit.moc"
