/*
 * Checks the settings page for each role against a seeded test server: which sections and tiles
 * appear and in what order, the identity card, where each tile navigates and what back returns to,
 * the legal links handed to the system opener, the notification sheet, and the page with nobody
 * signed in. initTestCase seeds one school and a fixed set of users once, stored by short key.
 * signedIn looks up a user by key and builds a harness signed in at a chosen route. init puts
 * SystemOpener into recording mode and clears its list, so opened links are captured for checking,
 * and cleanup turns recording off. The tests read the seeded users but never change them, so they
 * can share them.
 */
#include "screen_lookup.h"
#include "screens/settings/notification_settings_sheet.h"
#include "settings_fixture.h"
#include "test_registry.h"
#include "tumbleweft_app.h"
#include "widgets/app_ui.h"
#include "widgets/system_opener.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

using namespace settingstest;
using testsupport::labelText;

namespace {

// Collects the titles in the order tiles() returns them, so comparing against the expected list
// checks the order across sections as well.
QStringList tileTitles(const SettingsScreen* screen) {
    QStringList titles;
    for (const ListTile* tile : screen->tiles())
        titles << tile->title();
    return titles;
}

} // namespace

class SettingsScreenTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestServer> m_server;
    QString m_school;
    // Keyed by the short names used in the data rows. QHash::value on a key that is missing yields
    // a default-constructed SeededUser rather than failing.
    QHash<QString, testsupport::SeededUser> m_users;
    QTemporaryDir m_dir;

    // Builds a harness signed in as the seeded user under that key and started at the given route;
    // it is heap-held so tests can keep it in a unique_ptr.
    std::unique_ptr<Harness> signedIn(const QString& user, const QString& start) {
        return std::make_unique<Harness>(signedInClient(*m_server, m_users.value(user)), start);
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<testsupport::TestServer>();
        m_school = m_server->createSchool(u"Girasoli"_s, u"school_girasoli"_s);
        m_users.insert(u"admin"_s, m_server->createUser(m_school, u"ADMIN"_s, u"admin@girasoli.it"_s));
        m_users.insert(u"educator"_s, m_server->createUser(m_school, u"EDUCATOR"_s, u"edu@girasoli.it"_s));
        m_users.insert(u"parent"_s, m_server->createUser(m_school, u"PARENT"_s, u"parent@girasoli.it"_s));
        m_users.insert(u"delegate"_s,
                       m_server->createUser(m_school, u"DELEGATE"_s, u"delegate@girasoli.it"_s));
        // An administrator whose stored first name is an empty string, for the avatar's fallback
        // letter.
        m_users.insert(u"nameless"_s,
                       m_server->createUser(m_school, u"ADMIN"_s, u"nameless@girasoli.it"_s, u"password123"_s,
                                            true, {{u"first_name"_s, u""_s}}));
        // A parent whose first name starts in lower case, to show the avatar capitalises the
        // initial.
        m_users.insert(u"lowercase"_s,
                       m_server->createUser(m_school, u"PARENT"_s, u"anna@girasoli.it"_s, u"password123"_s,
                                            true, {{u"first_name"_s, u"anna"_s}}));
        // An e-mail long enough to overflow a phone-width card, for the narrow-page test.
        m_users.insert(
            u"longEmail"_s,
            m_server->createUser(m_school, u"EDUCATOR"_s,
                                 u"un.indirizzo.di.posta.molto.lungo@scuola-dei-girasoli.example.it"_s));
    }
    void init() {
        resetPreferences(m_dir);
        SystemOpener::setRecording(true);
        SystemOpener::clearOpenedUrls();
        // Default outcome for recorded opens; legalPages replaces the second value so that one row
        // can simulate the system refusing.
        SystemOpener::setRecordedResult(true, true);
    }
    // Recording is switched off after each test, so it stays on only while one runs.
    void cleanup() { SystemOpener::setRecording(false); }

    // Who sees which sections and entries; only the administrator and the parent have their own.
    void sectionsByRole_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QStringList>("tiles");
        QTest::addColumn<QStringList>("identity"); // name, e-mail, badge

        // Shared by every role: the personal and legal tiles end each list, after any tiles
        // specific to the role.
        const QStringList personal{u"Dati Personali"_s, u"Sicurezza"_s, u"Notifiche"_s};
        const QStringList legal{u"Privacy Policy"_s, u"Cookie Policy"_s, u"Termini e Condizioni"_s};
        // The administrator's three sections put administration first; the identity column is the
        // name, e-mail and badge shown on the card.
        QTest::newRow("administrator")
            << u"admin"_s << u"/admin_settings"_s
            << QStringList{u"AMMINISTRAZIONE"_s, u"IL MIO PROFILO"_s, u"INFORMAZIONI LEGALI"_s}
            << QStringList{u"Setup Iniziale"_s, u"Profilo Scuola"_s, u"Calendario e Orari"_s} + personal +
                   legal
            << QStringList{u"Test Admin"_s, u"admin@girasoli.it"_s, u"🏫 Amministratore"_s};
        QTest::newRow("educator") << u"educator"_s << u"/settings"_s
                                  << QStringList{u"IL MIO PROFILO"_s, u"INFORMAZIONI LEGALI"_s}
                                  << personal + legal
                                  << QStringList{u"Test Educator"_s, u"edu@girasoli.it"_s, u"👩🏫 Educatore"_s};
        QTest::newRow("parent") << u"parent"_s << u"/parent_settings"_s
                                << QStringList{u"LA MIA FAMIGLIA"_s, u"IL MIO PROFILO"_s,
                                               u"INFORMAZIONI LEGALI"_s}
                                << QStringList{u"Gestione Famiglia"_s, u"Dati Fatturazione"_s} + personal +
                                       legal
                                << QStringList{u"Test Parent"_s, u"parent@girasoli.it"_s, u"👨👩👧 Genitore"_s};
        QTest::newRow("delegate") << u"delegate"_s << u"/settings"_s
                                  << QStringList{u"IL MIO PROFILO"_s, u"INFORMAZIONI LEGALI"_s}
                                  << personal + legal
                                  << QStringList{u"Test Delegate"_s, u"delegate@girasoli.it"_s,
                                                 u"🤝 Delegato"_s};
    }
    void sectionsByRole() {
        QFETCH(QString, user);
        QFETCH(QString, start);
        QFETCH(QStringList, sections);
        QFETCH(QStringList, tiles);
        QFETCH(QStringList, identity);
        auto h = signedIn(user, start);
        SettingsScreen* screen = h->settingsWithProfile();
        QVERIFY(screen);
        // Every role shows the same page title and the same two account buttons; only the
        // sections, tiles and card differ.
        QCOMPARE(screen->titleLabel()->text(), u"Impostazioni"_s);
        QCOMPARE(screen->sectionTitles(), sections);
        QCOMPARE(tileTitles(screen), tiles);
        // The name, e-mail and badge labels are compared as one list, so a failure shows all three
        // at once.
        QCOMPARE((QStringList{labelText(screen, u"fullNameLabel"_s), labelText(screen, u"emailLabel"_s),
                              labelText(screen, u"roleBadgeLabel"_s)}),
                 identity);
        QCOMPARE(screen->signOutButton()->text(), u"Esci dall'account"_s);
        QCOMPARE(screen->deleteAccountButton()->text(), u"Elimina Account"_s);
    }

    void avatarShowsTheInitial_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("letter");
        QTest::newRow("empty first name") << u"nameless"_s << u"?"_s;
        QTest::newRow("lower-case first name") << u"lowercase"_s << u"A"_s;
    }
    void avatarShowsTheInitial() {
        QFETCH(QString, user);
        QFETCH(QString, letter);
        // Both users start at the administrator's route, even the parent, because only the avatar
        // letter is checked.
        auto h = signedIn(user, u"/admin_settings"_s);
        SettingsScreen* screen = h->settingsWithProfile();
        QVERIFY(screen);
        QCOMPARE(labelText(screen, u"avatarLabel"_s), letter);
    }

    // A long e-mail is shortened on the card rather than widening the page past a phone-sized window.
    void longEmailKeepsThePageNarrow() {
        auto h = signedIn(u"longEmail"_s, u"/settings"_s);
        QVERIFY(h->settingsWithProfile());
        auto* scroll = h->window()->findChild<QScrollArea*>(u"settingsScrollArea"_s);
        QVERIFY(scroll);
        // QTRY because layout settles after the page is shown. The content must be no wider than
        // the viewport, and on failure its actual width is printed.
        QTRY_VERIFY2(scroll->widget()->width() <= scroll->viewport()->width(),
                     qPrintable(QString::number(scroll->widget()->width())));
        // The label still carries the full address as its text, so nothing was cut from the value
        // itself.
        QCOMPARE(labelText(h->window(), u"emailLabel"_s), m_users.value(u"longEmail"_s).email);
    }

    // "Dati Personali" opens the edit page of the shell whose settings are shown, on top of the settings.
    void editProfileOpensInTheCurrentShell_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("expected");
        QTest::newRow("administrator")
            << u"admin"_s << u"/admin_settings"_s << u"/admin_settings/edit_profile"_s;
        QTest::newRow("parent") << u"parent"_s << u"/parent_settings"_s << u"/parent_settings/edit_profile"_s;
        QTest::newRow("educator") << u"educator"_s << u"/settings"_s << u"/settings/edit_profile"_s;
        // Whatever the role, the location decides.
        QTest::newRow("parent account in the educator's shell")
            << u"parent"_s << u"/settings"_s << u"/settings/edit_profile"_s;
    }
    void editProfileOpensInTheCurrentShell() {
        QFETCH(QString, user);
        QFETCH(QString, start);
        QFETCH(QString, expected);
        auto h = signedIn(user, start);
        SettingsScreen* screen = h->settingsWithProfile();
        QVERIFY(screen);
        // Captured before the click so the test can prove the edit page was pushed within the same
        // shell.
        NavigationShell* shell = h->router().currentShell();
        QTest::mouseClick(screen->tile(u"Dati Personali"_s), Qt::LeftButton);
        QTRY_COMPARE(h->location(), expected);
        QVERIFY(h->page<EditProfileScreen>());
        QCOMPARE(h->router().currentShell(), shell);
        h->router().pop();
        // Popping the edit page returns to the starting settings route.
        QTRY_COMPARE(h->location(), start);
    }

    // Every entry pushes, so the back action comes back to the settings page.
    void entriesPushTheirPages_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("expected");
        // Several entries push routes outside the settings path (onboarding, calendar, billing,
        // password), yet back still lands on the settings page.
        QTest::newRow("set-up") << u"admin"_s << u"/admin_settings"_s << u"Setup Iniziale"_s
                                << u"/admin_onboarding"_s;
        QTest::newRow("school profile") << u"admin"_s << u"/admin_settings"_s << u"Profilo Scuola"_s
                                        << u"/admin_settings/school_profile"_s;
        QTest::newRow("calendar") << u"admin"_s << u"/admin_settings"_s << u"Calendario e Orari"_s
                                  << u"/admin/calendar"_s;
        QTest::newRow("family") << u"parent"_s << u"/parent_settings"_s << u"Gestione Famiglia"_s
                                << u"/parent_settings/family"_s;
        QTest::newRow("billing") << u"parent"_s << u"/parent_settings"_s << u"Dati Fatturazione"_s
                                 << u"/parent/billing"_s;
        QTest::newRow("password") << u"educator"_s << u"/settings"_s << u"Sicurezza"_s
                                  << u"/change_password"_s;
    }
    void entriesPushTheirPages() {
        QFETCH(QString, user);
        QFETCH(QString, start);
        QFETCH(QString, tile);
        QFETCH(QString, expected);
        auto h = signedIn(user, start);
        SettingsScreen* screen = h->settingsWithProfile();
        QVERIFY(screen);
        QVERIFY(screen->tile(tile));
        QTest::mouseClick(screen->tile(tile), Qt::LeftButton);
        QTRY_COMPARE(h->location(), expected);
        // The page on top must carry the route as its object name, which ties the widget shown to
        // the expected location.
        QCOMPARE(h->router().currentPage()->objectName(), expected);
        // canPop confirms the page was pushed on top of settings rather than replacing it.
        QVERIFY(h->router().canPop());
        h->router().pop();
        QTRY_COMPARE(h->location(), start);
        // The same settings widget is on top after the pop, so it was kept under the pushed page
        // rather than rebuilt.
        QCOMPARE(h->page<SettingsScreen>(), screen);
    }

    // Each legal entry opens its own installation address; a refusal of the system is told.
    void legalPages_data() {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("messages");
        // Each address matches the one set for that entry in the environment below, so a mix-up
        // between entries would show.
        QTest::newRow("privacy") << u"Privacy Policy"_s << true << u"https://legal.example/privacy"_s
                                 << QStringList();
        QTest::newRow("cookie") << u"Cookie Policy"_s << true << u"https://legal.example/cookie"_s
                                << QStringList();
        QTest::newRow("terms") << u"Termini e Condizioni"_s << true << u"https://legal.example/terms"_s
                               << QStringList();
        QTest::newRow("the system cannot open it")
            << u"Privacy Policy"_s << false << u"https://legal.example/privacy"_s
            << QStringList{u"Impossibile aprire il link"_s};
    }
    void legalPages() {
        QFETCH(QString, tile);
        QFETCH(bool, opens);
        QFETCH(QString, address);
        QFETCH(QStringList, messages);
        // Set before the harness is built, so the open triggered by the click reports success or
        // refusal as the row asks.
        SystemOpener::setRecordedResult(true, opens);
        auto h = signedIn(u"educator"_s, u"/settings"_s);
        // The legal addresses are read from the environment provider; it is overridden before the
        // settings page is fetched, so the tiles open these addresses.
        h->container().setState(
            appEnvironmentProvider,
            QHash<QString, QString>{{u"PRIVACY_POLICY_URL"_s, u"https://legal.example/privacy"_s},
                                    {u"COOKIE_POLICY_URL"_s, u"https://legal.example/cookie"_s},
                                    {u"TERMS_PAGE_URL"_s, u"https://legal.example/terms"_s}});
        SettingsScreen* screen = h->settingsWithProfile();
        QVERIFY(screen);
        QTest::mouseClick(screen->tile(tile), Qt::LeftButton);
        // Exactly one open was requested, with the entry's address, even in the row where the
        // system refuses.
        QCOMPARE(SystemOpener::openedUrls(), QList<QUrl>{QUrl(address)});
        QCOMPARE(h->messages(), messages);
        // Legal entries never navigate; the router stays on the settings route whether or not the
        // open succeeded.
        QCOMPARE(h->location(), u"/settings"_s);
    }

    // Notifications always report off on the desktop: "Disattiva" carries the check and cannot be tapped,
    // "Attiva" can, and closes the sheet.
    void notificationSheet() {
        auto h = signedIn(u"parent"_s, u"/parent_settings"_s);
        SettingsScreen* screen = h->settingsWithProfile();
        QVERIFY(screen);
        QTest::mouseClick(screen->tile(u"Notifiche"_s), Qt::LeftButton);
        // The sheet is shown as the topmost overlay on the window rather than as a pushed route.
        ModalOverlay* overlay = AppUI::topmostOverlay(h->window());
        QVERIFY(overlay);
        auto* sheet = qobject_cast<NotificationSettingsSheet*>(overlay->content());
        QVERIFY(sheet);
        QVERIFY(overlay->closeButton());
        QCOMPARE(labelText(sheet, u"sheetTitleLabel"_s), u"Impostazioni Notifiche"_s);
        QVERIFY(!sheet->notificationsEnabled());
        QVERIFY(sheet->disableChoice()->isCurrent());
        QVERIFY(!sheet->disableChoice()->isEnabled());
        QVERIFY(!sheet->enableChoice()->isCurrent());
        QVERIFY(sheet->enableChoice()->isEnabled());

        // The disabled current choice swallows the click: the overlay does not begin closing.
        QTest::mouseClick(sheet->disableChoice(), Qt::LeftButton);
        QVERIFY(!overlay->isClosing());
        QTest::mouseClick(sheet->enableChoice(), Qt::LeftButton);
        // QTRY waits until the overlay has finished closing and no overlay remains.
        QTRY_VERIFY(!AppUI::topmostOverlay(h->window()));
        // Closing the sheet leaves the router on the settings route.
        QCOMPARE(h->location(), u"/parent_settings"_s);
    }

    // Nobody signed in: the page says so instead of showing entries.
    void withoutProfile() {
        // A client with a fresh in-memory session store, so nobody is signed in and no profile can
        // load.
        auto client = createSupabaseClient(m_server->url(), m_server->anonKey(),
                                           std::make_unique<supabase::MemorySessionStore>());
        Harness h(client, u"/settings"_s);
        // QTRY because the page decides there is no profile only after its attempt to load one
        // ends.
        QTRY_COMPARE(labelText(h.window(), u"noProfileLabel"_s), u"Profilo non trovato"_s);
        QVERIFY(h.page<SettingsScreen>()->tiles().isEmpty());
        // With no profile the sign-out button is not created at all, so the accessor returns null.
        QVERIFY(!h.page<SettingsScreen>()->signOutButton());
    }
};

// Registers the class with the project's test runner; the moc include handles the Q_OBJECT class
// in this file.
PIMBROOK_TEST_CLASS(SettingsScreenTest)
#include "test_settings_screen.moc"
