// The delegate's home against the in-process server: the waiting page of an account not approved yet, the
// children entrusted to an approved delegate (never with a class: delegates are shown none), the scanner
// it opens, and its two ways out, which sign out before showing the login page.

#include "auth_fixture.h"
#include "refusing_front.h"
#include "screen_lookup.h"
#include "screens/delegate/delegate_dashboard.h"
#include "server_test.h"
#include "test_registry.h"
#include "widgets/async_body.h"
#include "widgets/collapsing_header.h"
#include "widgets/list_tile.h"
#include "widgets/status_chip.h"
#include "widgets/universal_icon.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

using testsupport::texts;

namespace {

QStringList childCards(const QWidget* root) {
    QStringList cards;
    for (const ListTile* card : root->findChildren<ListTile*>(u"delegateChildCard"_s))
        if (card->isVisibleTo(root->window()))
            cards.append(card->title() + u" · "_s + card->subtitles().join(u", "_s));
    return cards;
}

} // namespace

// Runs against the in-process server that `ServerTest` starts, reading the accounts and school
// seeded in `m_school`. `m_dir` holds the preferences file, which `initTestCase` and `init` reset
// so that data remembered by one test never reaches the next.
class DelegateHomeTest : public testsupport::ServerTest {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A desk signed in as `user` showing the delegate's home, with the login page and the scanner as
    // plain pages.
    std::unique_ptr<authtest::Harness> home(const testsupport::SeededUser& user,
                                            std::shared_ptr<supabase::SupabaseClient> client = nullptr) {
        // The client is either the one passed in or a new one signed in as `user`, and the desk
        // starts at `/delegate`. The scanner route is a bare `QWidget` named after its path, so
        // opening it can be checked through `desk->location()` without building the real scanner.
        auto desk = std::make_unique<authtest::Harness>(
            client ? client : authtest::signedInClient(*m_server, user), u"/delegate"_s,
            QList<QPair<QString, authtest::Harness::Builder>>{
                {u"/delegate"_s, [](const ScreenContext& c) -> QWidget* { return new DelegateDashboard(c); }},
                {u"/delegate/scanner"_s, [](const ScreenContext&) -> QWidget* {
                     auto* page = new QWidget;
                     page->setObjectName(u"/delegate/scanner"_s);
                     return page;
                 }}});
        // A missing dashboard is handed back as it is, so the caller's `QVERIFY(page)` reports the
        // failure rather than this helper.
        auto* page = desk->page<DelegateDashboard>();
        if (!page) return desk;
        // Waits until the body leaves `loading`, either with content or with an error. A timeout
        // only warns, so the test's own checks still run and fail with their own message.
        const bool settled =
            QTest::qWaitFor([page] { return page->body()->state() != AsyncBody::State::loading; });
        if (!settled) qWarning("the delegate's home did not settle");
        return desk;
    }

private Q_SLOTS:
    // The server is started once for the whole class. The preferences are reset here and again in
    // `init` before each test function.
    void initTestCase() {
        startServer();
        authtest::resetPreferences(m_dir);
    }
    void init() { authtest::resetPreferences(m_dir); }

    // The approved delegate seeded with the school: a greeting header, an access chip, two section
    // titles, one child card, one info label and a scanner tile that opens the scanner route.
    void approvedDelegateSeesTheChildrenAndTheScanner() {
        auto desk = home(m_school->delegate);
        auto* page = desk->page<DelegateDashboard>();
        QVERIFY(page);
        auto* header = page->findChild<CollapsingHeader*>();
        QVERIFY(header);
        QTRY_VERIFY(header->isVisibleTo(page));
        QTRY_COMPARE(header->title(), u"Ciao, Test!"_s);
        // `texts` gathers the text of every label with this object name, so the comparison also
        // proves that exactly one initials badge is shown.
        QCOMPARE(texts(page, u"initialsBadge"_s), QStringList{u"TD"_s});
        // The access is a chip with its icon under the greeting, not a line of text.
        auto* access = page->findChild<StatusChip*>(u"delegateAccessChip"_s);
        QVERIFY(access && access->isVisibleTo(page));
        QCOMPARE(access->text(), u"Accesso Delegato"_s);
        QVERIFY(access->findChild<UniversalIcon*>());
        QCOMPARE(texts(page, u"sectionTitleLabel"_s),
                 (QStringList{u"Bambini del nucleo familiare"_s, u"Azione disponibile"_s}));
        // Anna is in class A, but a delegate is shown no class.
        QCOMPARE(childCards(page), QStringList{u"Anna Rossi · In attesa di classe"_s});
        // Exactly one info line is expected, here and on the page without children.
        QCOMPARE(texts(page, u"delegateInfoLabel"_s).size(), 1);

        auto* scanner = page->findChild<ListTile*>(u"scannerTile"_s);
        QVERIFY(scanner && scanner->isVisibleTo(page));
        QCOMPARE(scanner->accessibleName(), u"Apri Scanner QR"_s);
        // Going through `click()` triggers the tile the same way as a user activation, and
        // `QTRY_COMPARE` waits because navigation can happen after the click returns.
        scanner->click();
        QTRY_COMPARE(desk->location(), u"/delegate/scanner"_s);
        // Pushed over the home: closing the scanner comes back to it.
        QVERIFY(desk->router().canPop());
    }

    void delegateWithoutChildren() {
        // A new delegate of the same school that no child lists as a guardian. The page shows the
        // empty state, but the scanner and the info line stay.
        const auto alone = m_server->createUser(m_school->schoolId, u"DELEGATE"_s, u"solo@girasoli.it"_s);
        auto desk = home(alone);
        auto* page = desk->page<DelegateDashboard>();
        QVERIFY(page);
        QTRY_COMPARE(texts(page, u"emptyStateTitleLabel"_s), QStringList{u"Nessun bambino collegato"_s});
        QCOMPARE(texts(page, u"emptyStateTextLabel"_s),
                 QStringList{u"Contatta il genitore principale per essere aggiunto al nucleo familiare."_s});
        QVERIFY(childCards(page).isEmpty());
        // `findChild` is dereferenced directly here, so a missing scanner tile crashes the test
        // instead of failing it.
        QVERIFY(page->findChild<ListTile*>(u"scannerTile"_s)->isVisibleTo(page));
        QCOMPARE(texts(page, u"delegateInfoLabel"_s).size(), 1);
    }

    // Linked to a child but not approved: only the waiting page; "Torna al Login" signs out.
    void unapprovedDelegateWaits() {
        // The final `false` creates the account without approval. The seeded child names this
        // account in `guardian_ids`, so the waiting page is shown even though a child is linked.
        const auto waiting = m_server->createUser(m_school->schoolId, u"DELEGATE"_s, u"attesa@girasoli.it"_s,
                                                  u"password123"_s, false);
        m_server->seed(u"children"_s,
                       QJsonArray{QJsonObject{{u"id"_s, u"k_waiting"_s},
                                              {u"school_id"_s, m_school->schoolId},
                                              {u"parent_id"_s, m_school->parentWithoutClass.id},
                                              {u"guardian_ids"_s, QJsonArray{waiting.id}},
                                              {u"first_name"_s, u"Dora"_s},
                                              {u"last_name"_s, u"Blu"_s}}});
        auto desk = home(waiting);
        auto* page = desk->page<DelegateDashboard>();
        QVERIFY(page);
        QTRY_COMPARE(texts(page, u"emptyStateTitleLabel"_s), QStringList{u"In Attesa di Approvazione"_s});
        QCOMPARE(texts(page, u"emptyStateTextLabel"_s),
                 QStringList{u"Il tuo account è in fase di revisione da parte dell'amministratore."_s});
        QCOMPARE(texts(page, u"pageTitleLabel"_s), QStringList{u"Area Delegato"_s});
        QVERIFY(childCards(page).isEmpty());
        // The greeting header exists but stays hidden while the account waits.
        QVERIFY(!page->findChild<CollapsingHeader*>()->isVisibleTo(page));

        auto* back = page->findChild<QPushButton*>(u"backToLoginButton"_s);
        QVERIFY(back && back->isVisibleTo(page));
        QCOMPARE(back->text(), u"Torna al Login"_s);
        // The client's address is taken before the click, so the session check after sign-out
        // reads the same client the desk was built with.
        auto* client = &desk->client();
        back->click();
        QTRY_COMPARE(desk->location(), u"/login"_s);
        // The location alone is not enough: the session must also be gone, so both are awaited.
        QTRY_VERIFY(!client->auth().currentSession());
    }

    void exitSignsOutToTheLogin() {
        auto desk = home(m_school->delegate);
        auto* page = desk->page<DelegateDashboard>();
        QVERIFY(page);
        QToolButton* exit = nullptr;
        QTRY_VERIFY((exit = page->findChild<QToolButton*>(u"signOutButton"_s)) && exit->isVisibleTo(page));
        QCOMPARE(exit->accessibleName(), u"Esci"_s);
        exit->click();
        QTRY_COMPARE(desk->location(), u"/login"_s);
        QTRY_VERIFY(!desk->client().auth().currentSession());
    }

    // The children cannot be read: the error fills the page, with neither the scanner nor "Esci".
    void failedChildrenLoad() {
        // The front refuses only GET requests whose path ends in `/children`. The client it builds
        // is handed to `home`, so every other read still reaches the server.
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "GET" && e.path.endsWith(u"/children"_s);
        });
        auto client = front.client(m_school->delegate);
        auto desk = home(m_school->delegate, client);
        auto* page = desk->page<DelegateDashboard>();
        QVERIFY(page);
        AsyncBody* children = nullptr;
        QTRY_VERIFY((children = page->findChild<AsyncBody*>(u"childrenBody"_s)) &&
                    children->state() == AsyncBody::State::error);
        QVERIFY(!children->errorText().isEmpty());
        QVERIFY(!page->findChild<CollapsingHeader*>()->isVisibleTo(page));
        const auto* scanner = page->findChild<ListTile*>(u"scannerTile"_s);
        // Either outcome passes: the scanner tile may not be built at all, or it may be built but
        // hidden.
        QVERIFY(!scanner || !scanner->isVisibleTo(page));
    }

    // Traced rows: "mario"/"rossi" gives "MR", so first letters are uppercased. Accented letters
    // keep their accent. A missing or blank part contributes nothing: "  "/"Bianchi" gives only
    // "B". With neither name the result is "?".
    void initials_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("initials");
        QTest::newRow("both") << u"mario"_s << u"rossi"_s << u"MR"_s;
        QTest::newRow("accented") << u"Élodie"_s << u"Ödegaard"_s << u"ÉÖ"_s;
        QTest::newRow("no last name") << u"Anna"_s << QString() << u"A"_s;
        QTest::newRow("a blank first name") << u"  "_s << u"Bianchi"_s << u"B"_s;
        QTest::newRow("neither") << QString() << QString() << u"?"_s;
    }
    void initials() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, initials);
        AppUser profile;
        profile.firstName = first;
        profile.lastName = last;
        QCOMPARE(DelegateDashboard::initials(profile), initials);
    }
};

// Registers the class with the test registry, and the `.moc` include provides the meta-object code
// for `Q_OBJECT`.
PIMBROOK_TEST_CLASS(DelegateHomeTest)
#include "test_delegate_home.moc"
