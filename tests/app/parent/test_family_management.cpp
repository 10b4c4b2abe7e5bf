// A parent's family page against the in-process server: the families and their adults as the parent sees
// them, a delegate asked for, approved and then seeing every child, its removal from every child, the
// second parent's button, the delegate form that outlives its sheet, and a refused read of the adults.

#include "accessible_walk.h"
#include "parent_fixture.h"
#include "refusing_front.h"
#include "screens/parent/family_group_view.h"
#include "screens/parent/family_management_screen.h"
#include "screens/parent/family_member_sheet.h"
#include "server_test.h"
#include "services/data/supabase_data_service.h"
#include "services/demo/demo_mode.h"
#include "services/providers/people_providers.h"
#include "test_registry.h"
#include "widgets/async_body.h"
#include "widgets/empty_state.h"
#include "widgets/error_handler.h"
#include "widgets/floating_action_button.h"
#include "widgets/icon_combo_box.h"
#include "widgets/list_tile.h"
#include "widgets/modal_overlay.h"
#include "widgets/progress_button.h"
#include "widgets/school_ui_components.h"
#include "widgets/status_chip.h"
#include "widgets/text_field.h"
#include "widgets/window_placement.h"

#include <QPushButton>
#include <QToolButton>

using namespace parenttest;

namespace {

// Tests that drive the parent's family page through a ScreenHarness against one in-process server,
// which is started once for the class, with a fresh client for each test. Each test seeds profiles
// and children rows through m_server, shows the page, acts through its widgets, and then checks
// both the widgets and the rows the server now holds. The anonymous-namespace helpers find list
// tiles by object name and title and read their pending chip. The class members create users with
// unique e-mails, seed children with explicit guardian lists, and open and close the member sheet.
// RefusingFront wraps the server so that chosen requests get a refusal, letting tests check error
// paths and then recovery.
QStringList tileTitles(const QWidget* group, const QString& name) {
    QStringList titles;
    for (const ListTile* tile : group->findChildren<ListTile*>(name))
        titles.append(tile->title());
    return titles;
}

// Returns the first tile with that object name whose title matches exactly, or nullptr when none
// does; isPending accepts that nullptr.
ListTile* tileNamed(const QWidget* group, const QString& name, const QString& title) {
    for (ListTile* tile : group->findChildren<ListTile*>(name))
        if (tile->title() == title) return tile;
    return nullptr;
}

// A tile counts as pending only when it has a child chip named pendingChip showing exactly that
// text. A null tile or a tile without the chip gives false, so QVERIFY(!isPending(...)) also
// passes for a tile that was never found.
bool isPending(const ListTile* tile) {
    const auto* chip = tile ? tile->findChild<StatusChip*>(u"pendingChip"_s) : nullptr;
    return chip && chip->text() == u"⏳ In attesa"_s;
}

} // namespace

// Each private slot is one test. The server lives for the whole class and only the client is
// renewed per test, so rows seeded by one test stay on the server for the next. This is why
// e-mails are numbered and every test uses its own child ids.
class FamilyManagementTest : public testsupport::ServerTest {
    Q_OBJECT

private:
    // Counter shared by every test and data row of the object, keeping seeded e-mail addresses
    // unique on the single server. It is incremented before use, so the first address gets 1.
    int m_people = 0;

    QString school() const { return m_school->schoolId; }
    // A parent or delegate of the school with a name of their own.
    testsupport::SeededUser person(const QString& role, const QString& first, const QString& last,
                                   bool approved = true, const QJsonObject& extra = {}) {
        // The extra columns are copied first, so the first and last name arguments override any
        // first_name or last_name also given in extra.
        QJsonObject columns = extra;
        columns.insert(u"first_name"_s, first);
        columns.insert(u"last_name"_s, last);
        const QString email = u"%1.%2@famiglia.it"_s.arg(first.toLower()).arg(++m_people);
        return m_server->createUser(school(), role, email, u"password123"_s, approved, columns);
    }
    void seedChild(const QString& id, const QString& parent, const QStringList& guardians,
                   const QString& first, const QString& gender = u"F"_s,
                   const QString& born = u"2021-03-05"_s) {
        // The base row comes from childRow, and then guardian_ids, gender and birth date are set.
        // The stored guardian list is exactly the one passed in, and the parent is in it only if
        // the caller listed it.
        QJsonObject row = childRow(id, school(), parent, QString(), first);
        row.insert(u"guardian_ids"_s, QJsonArray::fromStringList(guardians));
        row.insert(u"gender"_s, gender);
        row.insert(u"date_of_birth"_s, born);
        m_server->seed(u"children"_s, QJsonArray{row});
    }
    // The child must exist: the first matching row is read without checking for an empty result.
    // The ids come back in their stored order, which the list comparisons in the tests rely on.
    QStringList guardiansOf(const QString& id) {
        QStringList ids;
        const QJsonArray rows = m_server->rows(u"children"_s, u"id=eq."_s + id);
        for (const auto& value : rows.first().toObject().value(u"guardian_ids"_s).toArray())
            ids.append(value.toString());
        return ids;
    }
    // Gives an empty object when no profile has that e-mail; tests use this to prove that no
    // account was created.
    QJsonObject profileWithEmail(const QString& email) {
        const QJsonArray rows = m_server->rows(u"profiles"_s, u"email=eq."_s + email);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }

    // QTRY_COMPARE returns from its function when it fails, so it sits in a lambda returning void
    // inside this pointer-returning helper. The page is returned once its async body holds data.
    FamilyManagementScreen* familyPage(testsupport::ScreenHarness& desk) {
        auto* page = desk.show<FamilyManagementScreen>();
        [&] { QTRY_COMPARE(page->body()->state(), AsyncBody::State::data); }();
        return page;
    }
    static QList<FamilyGroupView*> groups(const QWidget* page) {
        return page->findChildren<FamilyGroupView*>(u"familyGroup"_s);
    }
    // An index past the groups found yields nullptr rather than an out-of-range at(), so a missing
    // group and a missing button read the same way. Group 0 is the first family shown.
    static QPushButton* groupButton(const QWidget* page, const QString& name, int group = 0) {
        const QList<FamilyGroupView*> all = groups(page);
        return group < all.size() ? all.at(group)->findChild<QPushButton*>(name) : nullptr;
    }
    // Waits for the button, clicks it, then waits for a sheet anywhere in the window to exist and
    // be visible. If any QTRY fails, the lambda returns early and the result stays nullptr.
    FamilyMemberSheet* openMemberSheet(testsupport::ScreenHarness& desk, const QWidget* page,
                                       const QString& button) {
        FamilyMemberSheet* sheet = nullptr;
        [&] {
            QTRY_VERIFY(groupButton(page, button));
            groupButton(page, button)->click();
            // The extra parentheses make the assignment the condition that QTRY keeps retrying.
            QTRY_VERIFY((sheet = desk.window()->findChild<FamilyMemberSheet*>()));
            QTRY_VERIFY(sheet->isVisible());
        }();
        return sheet;
    }
    // Apart from the first name and e-mail, every value is fixed, and the last name is always
    // Fumagalli, which the tests then expect in tile titles. The fiscal code is filled only when
    // the sheet has that field.
    static void fill(FamilyMemberSheet* sheet, const QString& first, const QString& email) {
        sheet->field(u"firstName"_s)->setText(first);
        sheet->field(u"lastName"_s)->setText(u"Fumagalli"_s);
        sheet->field(u"email"_s)->setText(email);
        sheet->field(u"password"_s)->setText(u"segreta1"_s);
        sheet->field(u"phone"_s)->setText(u"333 123 4567"_s);
        sheet->field(u"documentId"_s)->setText(u"CA12345"_s);
        if (TextField* code = sheet->field(u"fiscalCode"_s)) code->setText(u"FMGPLA80A41H501X"_s);
    }
    // Closes through the topmost overlay's close button and waits until the sheet object is gone
    // from the window. Without this wait, a following openMemberSheet could find the old sheet
    // instead of the new one.
    static void closeSheet(testsupport::ScreenHarness& desk) {
        ModalOverlay* overlay = ModalOverlay::topmost(desk.window());
        QVERIFY(overlay);
        overlay->closeButton()->click();
        QTRY_VERIFY(!desk.window()->findChild<FamilyMemberSheet*>());
    }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    void init() { newClient(); }
    void cleanup() { dropClient(); }

    void nothingLinked() {
        const auto loner = person(u"PARENT"_s, u"Ugo"_s, u"Solo"_s);
        // A parent with no child rows at all: an empty state, no family groups, and the add-child
        // button still offered.
        testsupport::ScreenHarness desk(*m_server, loner);
        auto* page = familyPage(desk);
        auto* empty = page->findChild<EmptyState*>();
        QVERIFY(empty);
        QCOMPARE(empty->title(), u"Nessun bambino collegato al tuo profilo"_s);
        QVERIFY(groups(page).isEmpty());
        QCOMPARE(page->addChildButton()->text(), u"Aggiungi Bambino"_s);
    }

    void addChildOpensTheEnrollmentForm() {
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        // Only /family gets a builder. The test reads the harness location after the click, so it
        // checks navigation to the enrollment path and nothing shown there.
        desk.open({{u"/family"_s,
                    [](const ScreenContext& c) -> QWidget* { return new FamilyManagementScreen(c); }}},
                  u"/family"_s, {u"/parent/enrollment"_s});
        auto* page = desk.page<FamilyManagementScreen>();
        QVERIFY(page);
        page->addChildButton()->click();
        QTRY_COMPARE(desk.location(), u"/parent/enrollment"_s);
    }

    // The family's adults refused: an error card with its retry, not a family without its parents and
    // delegates; the retry once the refusal ends shows them.
    void refusedAdultsAreAnError() {
        const auto ines = person(u"PARENT"_s, u"Ines"_s, u"Rota"_s);
        const auto nonno = person(u"DELEGATE"_s, u"Gino"_s, u"Rota"_s, true, {{u"relation"_s, u"Nonno"_s}});
        seedChild(u"fr_eva"_s, ines.id, {ines.id, nonno.id}, u"Eva"_s);
        // The flag is shared by pointer so the filter held by the front sees the value the test
        // changes later; a bool captured by value would stay true.
        auto refusing = std::make_shared<bool>(true);
        // Only GET requests to profiles with a role=in. filter are refused, so the children and
        // every other read still succeed and the failure comes from the adults alone.
        testsupport::RefusingFront front(*m_server, [refusing](const server::HttpExchange& e) {
            return *refusing && e.method == "GET" && e.path.endsWith(u"/profiles"_s) &&
                   e.rawQuery.contains("role=in.");
        });
        testsupport::ScreenHarness desk(front.client(ines));
        auto* page = desk.show<FamilyManagementScreen>();
        QTRY_COMPARE(page->body()->state(), AsyncBody::State::error);
        QVERIFY(groups(page).isEmpty());
        // No empty state either: the refusal must not look like a parent with no children.
        QVERIFY(!page->findChild<EmptyState*>());
        auto* error = qobject_cast<SchoolErrorWidget*>(page->body()->view());
        QVERIFY(error);
        *refusing = false;
        // The refusal ends before the retry, so this reload is expected to reach the server and
        // build the group.
        error->retryButton()->click();
        QTRY_COMPARE(groups(page).size(), 1);
        QCOMPARE(tileTitles(groups(page).at(0), u"parentTile"_s), QStringList{u"Ines Rota"_s});
        QCOMPARE(tileTitles(groups(page).at(0), u"delegateTile"_s), QStringList{u"Gino Rota"_s});
    }

    // What a parent sees: a family per parent id (also one they only guard), each with the guardians of its
    // first child, the birth lines, the pending marks and the second parent's button only while one is
    // missing.
    void familiesAsSeen() {
        const auto anna = person(u"PARENT"_s, u"Anna"_s, u"Verdi"_s);
        // Paolo is unapproved and has gender M, which later gives his tile the pending mark and
        // the subtitle Padre.
        const auto paolo = person(u"PARENT"_s, u"Paolo"_s, u"Verdi"_s, false, {{u"gender"_s, u"M"_s}});
        const auto nonna = person(u"DELEGATE"_s, u"Pia"_s, u"Nonni"_s, true, {{u"relation"_s, u"Nonna"_s}});
        const auto other = person(u"PARENT"_s, u"Marta"_s, u"Neri"_s);
        // The stranger guards only Teo, the second child, so Lia's guardian list does not contain
        // this delegate.
        const auto stranger = person(u"DELEGATE"_s, u"Ignoto"_s, u"Terzo"_s);
        seedChild(u"fm_lia"_s, anna.id, {anna.id, paolo.id, nonna.id}, u"Lia"_s, u"F"_s, u"2021-03-05"_s);
        seedChild(u"fm_teo"_s, anna.id, {anna.id, paolo.id, nonna.id, stranger.id}, u"Teo"_s, u"M"_s,
                  u"2020-11-12"_s);
        // Sara's parent is Marta and Anna is only a guardian, which is what produces the second
        // family group.
        seedChild(u"fm_sara"_s, other.id, {other.id, anna.id}, u"Sara"_s);

        testsupport::ScreenHarness desk(*m_server, anna);
        auto* page = familyPage(desk);
        QTRY_COMPARE(groups(page).size(), 2);
        QTRY_COMPARE(tileTitles(groups(page).at(0), u"parentTile"_s),
                     (QStringList{u"Anna Verdi"_s, u"Paolo Verdi"_s}));
        FamilyGroupView* verdi = groups(page).at(0);
        // Gender chooses Nata or Nato. The dates print without leading zeros: 2021-03-05 becomes
        // 5/3/2021 and 2020-11-12 becomes 12/11/2020.
        QCOMPARE(texts(verdi, u"birthLineLabel"_s),
                 (QStringList{u"Nata il 5/3/2021"_s, u"Nato il 12/11/2020"_s}));
        QVERIFY(!isPending(tileNamed(verdi, u"parentTile"_s, u"Anna Verdi"_s)));
        QVERIFY(isPending(tileNamed(verdi, u"parentTile"_s, u"Paolo Verdi"_s)));
        // Paolo has gender M and no relation column set, and his first subtitle reads Padre.
        QCOMPARE(tileNamed(verdi, u"parentTile"_s, u"Paolo Verdi"_s)->subtitles().value(0), u"Padre"_s);
        // The stranger is listed on the second child only.
        QCOMPARE(tileTitles(verdi, u"delegateTile"_s), QStringList{u"Pia Nonni"_s});
        ListTile* pia = tileNamed(verdi, u"delegateTile"_s, u"Pia Nonni"_s);
        // A delegate's subtitles are its relation followed by its e-mail.
        QCOMPARE(pia->subtitles(), (QStringList{u"Nonna"_s, nonna.email}));
        // Both parents are present, so this family gets no second-parent button while the delegate
        // button remains.
        QVERIFY(!groupButton(page, u"addSecondParentButton"_s, 0));
        QVERIFY(groupButton(page, u"addDelegateButton"_s, 0));

        // The Neri family, which Anna guards: its own adults and buttons.
        FamilyGroupView* neri = groups(page).at(1);
        QCOMPARE(texts(neri, u"childNameLabel"_s), QStringList{u"Sara Bianchi"_s});
        // The expected order puts the guardian Anna before Marta, who is Sara's own parent.
        QCOMPARE(tileTitles(neri, u"parentTile"_s), (QStringList{u"Anna Verdi"_s, u"Marta Neri"_s}));
        QCOMPARE(texts(neri, u"noDelegatesLabel"_s), QStringList{u"Nessun delegato aggiunto"_s});
        QVERIFY(!groupButton(page, u"addSecondParentButton"_s, 1));
    }

    // A waiting delegate's name stays on one line, its badge right after it, at every window size the app
    // allows: the room left goes after the badge, not around a wrapped name.
    void waitingDelegateOnOneLine_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("minimum") << WindowPlacement::minimumSize();
        // The default size is the one computed for a 1280 by 900 screen.
        QTest::newRow("default") << WindowPlacement::defaultSize(QRect(0, 0, 1280, 900));
        QTest::newRow("1366x768") << QSize(1366, 768);
    }
    void waitingDelegateOnOneLine() {
        QFETCH(QSize, window);
        const auto mum = person(u"PARENT"_s, u"Carla"_s, u"Sala"_s);
        // Data rows run one after another: one account each.
        const auto grandad =
            m_server->createUser(school(), u"DELEGATE"_s, u"nonno.giuseppe.%1@famiglia.it"_s.arg(++m_people),
                                 u"password123"_s, false,
                                 {{u"first_name"_s, u"Giuseppe 👴"_s},
                                  {u"last_name"_s, u"Sant'Anna & C."_s},
                                  {u"relation"_s, u"Nonno"_s}});
        // The child id carries the counter too, so each data row seeds a new child instead of
        // reusing a row left by the previous one.
        seedChild(u"fl_eva_"_s + QString::number(m_people), mum.id, {mum.id, grandad.id}, u"Eva"_s);
        testsupport::ScreenHarness desk(*m_server, mum);
        auto* page = familyPage(desk);
        // The resize comes after the data has loaded, so the tile is laid out again at the row's
        // size before it is measured.
        desk.window()->resize(window);
        ListTile* tile = nullptr;
        QTRY_VERIFY((tile = tileNamed(page, u"delegateTile"_s, u"Giuseppe 👴 Sant'Anna & C."_s)));
        QVERIFY(isPending(tile));
        const QLabel* name = tile->titleLabel();
        const auto* chip = tile->findChild<StatusChip*>(u"pendingChip"_s);
        QTRY_VERIFY(name->width() > 0 && chip->isVisible());
        // A label shorter than two line spacings holds a single line of text.
        QTRY_VERIFY2(name->height() < 2 * name->fontMetrics().lineSpacing(),
                     qPrintable(u"%1 px tall"_s.arg(name->height())));
        // The label is at least as wide as its full text, so the name is neither wrapped nor cut
        // short.
        QVERIFY(name->width() >= name->fontMetrics().horizontalAdvance(name->text()));
        // The gap is the chip's left edge minus the name's right edge, both in tile coordinates.
        // For example, a name ending at x 180 and a chip at 188 give 8, which passes. A negative
        // gap means they overlap, and a gap above 24 means the spare room went between the name
        // and the badge.
        const int gap = chip->mapTo(tile, QPoint()).x() - name->mapTo(tile, QPoint(name->width(), 0)).x();
        QVERIFY2(gap >= 0 && gap <= 24, qPrintable(u"badge %1 px after the name"_s.arg(gap)));
    }

    // Asked for, pending, approved by the administrator: the delegate then sees every child of the family.
    // Removed: gone from every child, and the page says so.
    void delegateFromRequestToRemoval() {
        const auto giulia = person(u"PARENT"_s, u"Giulia"_s, u"Rossi"_s);
        seedChild(u"fd_ada"_s, giulia.id, {giulia.id}, u"Ada"_s);
        seedChild(u"fd_ivo"_s, giulia.id, {giulia.id}, u"Ivo"_s, u"M"_s);
        // A fixed address, unlike those made by person, because the test looks the new profile up
        // by it.
        const QString email = u"nonno.pino@famiglia.it"_s;

        testsupport::ScreenHarness desk(*m_server, giulia);
        auto* page = familyPage(desk);
        FamilyMemberSheet* sheet = openMemberSheet(desk, page, u"addDelegateButton"_s);
        // The delegate sheet opens with Nonno/a chosen; the test switches to Babysitter to check
        // that the chosen relation is what gets stored.
        QCOMPARE(sheet->relationPicker()->currentText(), u"Nonno/a"_s);
        sheet->relationPicker()->setCurrentText(u"Babysitter"_s);
        fill(sheet, u"Pino"_s, email);
        sheet->sendButton()->click();
        QTRY_VERIFY(
            desk.messages().contains(u"Delegato Pino aggiunto! Attende l'approvazione dell'admin."_s));
        // A successful request also removes the sheet from the window.
        QTRY_VERIFY(!desk.window()->findChild<FamilyMemberSheet*>());

        const QJsonObject profile = profileWithEmail(email);
        const QString id = profile.value(u"id"_s).toString();
        QCOMPARE(profile.value(u"role"_s).toString(), u"DELEGATE"_s);
        QCOMPARE(profile.value(u"relation"_s).toString(), u"Babysitter"_s);
        QCOMPARE(profile.value(u"is_approved"_s).toBool(), false);
        // The new delegate is appended after Giulia on every one of her children, not only on the
        // first.
        QCOMPARE(guardiansOf(u"fd_ada"_s), (QStringList{giulia.id, id}));
        QCOMPARE(guardiansOf(u"fd_ivo"_s), (QStringList{giulia.id, id}));
        // The pending tile shows without waiting for the minute's refresh.
        ListTile* tile = nullptr;
        QTRY_VERIFY((tile = tileNamed(page, u"delegateTile"_s, u"Pino Fumagalli"_s)));
        QVERIFY(isPending(tile));
        QCOMPARE(tile->subtitles().value(0), u"Babysitter"_s);
        // A successful request empties the form.
        QCOMPARE(page->delegateDraft(), FamilyMemberSheet::emptyDelegateDraft());

        // Before the approval the delegate sees nothing; after it, both children.
        const testsupport::SeededUser pino{id, email, u"segreta1"_s, school(), u"DELEGATE"_s};
        {
            // Each harness lives in its own block, so it is destroyed before the next one signs
            // in.
            testsupport::ScreenHarness delegateDesk(*m_server, pino);
            // An unapproved delegate already linked as guardian still gets an empty list of
            // children.
            QVERIFY(testsupport::await(delegateDesk.container().future(supabaseChildrenProvider)).isEmpty());
        }
        {
            testsupport::ScreenHarness admin(*m_server, m_school->admin);
            // The approval goes through the administrator's client, the same data service call the
            // app uses, rather than by editing the row directly.
            testsupport::await(SupabaseDataService(admin.client()).approveUser(id));
        }
        {
            testsupport::ScreenHarness delegateDesk(*m_server, pino);
            QCOMPARE(testsupport::sorted(testsupport::idsOf(
                         testsupport::await(delegateDesk.container().future(supabaseChildrenProvider)))),
                     (QStringList{u"fd_ada"_s, u"fd_ivo"_s}));
        }
        // Invalidating the parents provider makes the open page fetch the adults again, so the
        // tile drops its pending chip now that the profile is approved.
        desk.container().invalidate(supabaseParentsProvider);
        QTRY_VERIFY((tile = tileNamed(page, u"delegateTile"_s, u"Pino Fumagalli"_s)) && !isPending(tile));

        // Cancelling the question writes nothing.
        tile->findChild<QToolButton*>(u"removeDelegateButton"_s)->click();
        QPushButton* cancel = nullptr;
        // The dialog's buttons are found by object name among shown widgets only; the wait below
        // checks that the dialog is no longer shown.
        QTRY_VERIFY((cancel = shownButton(desk.window(), u"confirmDialogCancelButton"_s)));
        cancel->click();
        QTRY_VERIFY(!shownButton(desk.window(), u"confirmDialogCancelButton"_s));
        // After the cancel, Ivo's guardians are unchanged.
        QCOMPARE(guardiansOf(u"fd_ivo"_s), (QStringList{giulia.id, id}));

        tile->findChild<QToolButton*>(u"removeDelegateButton"_s)->click();
        QPushButton* confirm = nullptr;
        QTRY_VERIFY((confirm = shownButton(desk.window(), u"confirmDialogConfirmButton"_s)));
        confirm->click();
        QTRY_VERIFY(desk.messages().contains(u"Delegato rimosso"_s));
        // Confirming removes the delegate from both children, leaving Giulia alone on each.
        QCOMPARE(guardiansOf(u"fd_ada"_s), QStringList{giulia.id});
        QCOMPARE(guardiansOf(u"fd_ivo"_s), QStringList{giulia.id});
        QTRY_VERIFY(!tileNamed(page, u"delegateTile"_s, u"Pino Fumagalli"_s));
        {
            testsupport::ScreenHarness delegateDesk(*m_server, pino);
            // Once unlinked, the approved delegate again receives no children.
            QVERIFY(testsupport::await(delegateDesk.container().future(supabaseChildrenProvider)).isEmpty());
        }
    }

    // The form keeps what was typed when the sheet closes and when the request is refused; only a
    // success clears it.
    // The demo family is not on the backend: "Aggiungi Delegato" makes no account, says why and keeps
    // the sheet with what was typed.
    void demoModeAddsNoDelegate() {
        // The harness has no signed-in user; the demo-mode and demo-role states make the page show
        // the demo family instead.
        testsupport::ScreenHarness desk(*m_server);
        desk.container().setState(isDemoModeProvider, true);
        desk.container().setState(demoRoleProvider, std::optional<UserRole>(UserRole::parent));
        auto* page = familyPage(desk);
        FamilyMemberSheet* sheet = openMemberSheet(desk, page, u"addDelegateButton"_s);
        const QString email = u"nonno.demo@famiglia.it"_s;
        fill(sheet, u"Pino"_s, email);
        sheet->sendButton()->click();
        // The demo notice is the only message, so no success message is also shown.
        QTRY_COMPARE(desk.messages(), QStringList{demo::nothingSentText()});
        QVERIFY(desk.window()->findChild<FamilyMemberSheet*>());
        QCOMPARE(sheet->field(u"email"_s)->text(), email);
        // No profile with the typed e-mail exists on the server.
        QVERIFY(profileWithEmail(email).isEmpty());
    }

    // The link of a new delegate refused by the access rules: the parent reads an Italian sentence (never
    // a code), the sheet stays with what was typed, and no account is left waiting in the approvals.
    void refusedDelegateLinkLeavesNoAccount() {
        const auto bice = person(u"PARENT"_s, u"Bice"_s, u"Sala"_s);
        seedChild(u"fo_ugo"_s, bice.id, {bice.id}, u"Ugo"_s, u"M"_s);
        // The body mimics a PostgREST error carrying code 42501, the Postgres
        // insufficient-privilege code, so the test can check that this code never reaches the
        // parent.
        const server::ApiResponse refusal = server::ApiResponse::json(
            403, QJsonObject{
                     {u"code"_s, u"42501"_s},
                     {u"message"_s, u"new row violates row-level security policy for table \"children\""_s},
                     {u"details"_s, QJsonValue::Null},
                     {u"hint"_s, QJsonValue::Null}});
        // Only calls to the add_child_guardian RPC get this refusal; every other request reaches
        // the server as usual.
        testsupport::RefusingFront front(
            *m_server,
            [](const server::HttpExchange& e) { return e.path.endsWith(u"/rpc/add_child_guardian"_s); },
            refusal);
        testsupport::ScreenHarness desk(front.client(bice));
        auto* page = familyPage(desk);
        FamilyMemberSheet* sheet = openMemberSheet(desk, page, u"addDelegateButton"_s);
        const QString email = u"orfano.delegato@famiglia.it"_s;
        fill(sheet, u"Teo"_s, email);
        sheet->sendButton()->click();
        QTRY_COMPARE(desk.messages().size(), 1);
        // The message ends with the refusal sentence and may have text before it; it is printed on
        // failure so the actual wording shows.
        QVERIFY2(desk.messages().first().endsWith(ErrorHandler::refusedMessage()),
                 qPrintable(desk.messages().first()));
        // No error code appears in what the parent reads.
        QVERIFY(!desk.messages().first().contains(u"Codice"_s));
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->field(u"email"_s)->text(), email);
        QVERIFY(profileWithEmail(email).isEmpty());
        // Ugo's guardians still hold only Bice.
        QCOMPARE(guardiansOf(u"fo_ugo"_s), QStringList{bice.id});
    }

    void delegateFormOutlivesItsSheet() {
        const auto carla = person(u"PARENT"_s, u"Carla"_s, u"Bassi"_s);
        seedChild(u"fk_eva"_s, carla.id, {carla.id}, u"Eva"_s);
        testsupport::ScreenHarness desk(*m_server, carla);
        auto* page = familyPage(desk);

        FamilyMemberSheet* sheet = openMemberSheet(desk, page, u"addDelegateButton"_s);
        // The drop-down is spoken with its caption, not by its value alone.
        QCOMPARE(a11ytest::uncaptionedDropDowns(sheet), QStringList());
        // Missing fields are shown under them and nothing is sent.
        sheet->sendButton()->click();
        // With nothing typed, the first name shows its own field error.
        QCOMPARE(sheet->field(u"firstName"_s)->errorText(), u"Campo obbligatorio"_s);
        // An educator's address is used as an e-mail already owned by a staff account.
        fill(sheet, u"Zoe"_s, m_school->educator.email);
        sheet->relationPicker()->setCurrentText(u"Zio/a"_s);
        closeSheet(desk);

        // The reopened sheet shows what was typed before closing, the relation and the password
        // included, because the page keeps the draft.
        sheet = openMemberSheet(desk, page, u"addDelegateButton"_s);
        QCOMPARE(sheet->field(u"firstName"_s)->text(), u"Zoe"_s);
        QCOMPARE(sheet->field(u"password"_s)->text(), u"segreta1"_s);
        QCOMPARE(sheet->relationPicker()->currentText(), u"Zio/a"_s);

        // A staff member's e-mail is refused: the sheet stays open with everything typed.
        sheet->sendButton()->click();
        // The same sentence is expected for a staff member's e-mail and for another family's
        // parent.
        const QString taken = u"Questa e-mail appartiene già a un altro account: chiedi alla segreteria."_s;
        QTRY_COMPARE(sheet->field(u"email"_s)->errorText(), taken);
        // Said once, under the field: no snackbar repeats it.
        QCOMPARE(desk.messages(), QStringList());
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->field(u"firstName"_s)->text(), u"Zoe"_s);
        // The refusal links nobody to Eva.
        QCOMPARE(guardiansOf(u"fk_eva"_s), QStringList{carla.id});

        // So is another family's parent: nobody's account is linked to Carla's child.
        const auto other = person(u"PARENT"_s, u"Anna"_s, u"Conti"_s);
        sheet->field(u"email"_s)->setText(other.email);
        // The old error is cleared first, so the wait below passes only once the second request
        // sets it again.
        sheet->field(u"email"_s)->setErrorText({});
        sheet->sendButton()->click();
        QTRY_COMPARE(sheet->field(u"email"_s)->errorText(), taken);
        QCOMPARE(guardiansOf(u"fk_eva"_s), QStringList{carla.id});
        // Anna's profile still has her own first name, not the Zoe typed in the sheet.
        QCOMPARE(m_server->rows(u"profiles"_s, u"select=first_name&id=eq."_s + other.id),
                 (QJsonArray{QJsonObject{{u"first_name"_s, u"Anna"_s}}}));

        // A fresh address is accepted, which closes the sheet and empties the page's draft.
        sheet->field(u"email"_s)->setText(u"zoe.bassi@famiglia.it"_s);
        sheet->sendButton()->click();
        QTRY_VERIFY(!desk.window()->findChild<FamilyMemberSheet*>());
        QCOMPARE(page->delegateDraft(), FamilyMemberSheet::emptyDelegateDraft());
        sheet = openMemberSheet(desk, page, u"addDelegateButton"_s);
        // The list leaves out fiscalCode, which fill also treats as optional.
        for (const QString& key :
             {u"firstName"_s, u"lastName"_s, u"email"_s, u"password"_s, u"phone"_s, u"documentId"_s})
            QVERIFY2(sheet->field(key)->text().isEmpty(), qPrintable(key));
        // The relation returns to its default Nonno/a.
        QCOMPARE(sheet->relationPicker()->currentText(), u"Nonno/a"_s);
    }

    // "Aggiungi 2° Genitore" while the family has one parent; the pending second parent then takes its
    // place. The sheet insists on a gender.
    void secondParent() {
        const auto luca = person(u"PARENT"_s, u"Luca"_s, u"Galli"_s);
        seedChild(u"fs_noa"_s, luca.id, {luca.id}, u"Noa"_s);
        seedChild(u"fs_leo"_s, luca.id, {luca.id}, u"Leo"_s, u"M"_s);
        const QString email = u"sofia.galli@famiglia.it"_s;
        testsupport::ScreenHarness desk(*m_server, luca);
        auto* page = familyPage(desk);
        // The page shows only one family, so the tiles are searched across the whole page.
        QTRY_COMPARE(tileTitles(page, u"parentTile"_s), QStringList{u"Luca Galli"_s});

        // Unlike the delegate's, this sheet starts empty every time.
        FamilyMemberSheet* sheet = openMemberSheet(desk, page, u"addSecondParentButton"_s);
        // A name is typed and the sheet closed; the reopened sheet must not show it.
        sheet->field(u"firstName"_s)->setText(u"Bozza"_s);
        closeSheet(desk);
        sheet = openMemberSheet(desk, page, u"addSecondParentButton"_s);
        QVERIFY(sheet->field(u"firstName"_s)->text().isEmpty());
        QCOMPARE(sheet->relationPicker()->currentText(), u"Padre"_s);
        // An index of -1 means no gender is chosen yet, which the send below must reject.
        QCOMPARE(sheet->genderPicker()->currentIndex(), -1);
        QCOMPARE(a11ytest::uncaptionedDropDowns(sheet), QStringList());
        fill(sheet, u"Sofia"_s, email);
        sheet->relationPicker()->setCurrentText(u"Madre"_s);
        sheet->sendButton()->click();
        // The form is refused with a message and a visible gender error, and no profile is
        // created.
        QTRY_VERIFY(desk.messages().contains(u"Compila tutti i campi obbligatori"_s));
        QVERIFY(sheet->genderError()->isVisible());
        QCOMPARE(sheet->genderError()->text(), u"Seleziona il sesso"_s);
        QVERIFY(profileWithEmail(email).isEmpty());

        // Female is chosen by its item data F rather than by its shown text.
        sheet->genderPicker()->setCurrentIndex(sheet->genderPicker()->findData(u"F"_s));
        sheet->sendButton()->click();
        QTRY_VERIFY(desk.messages().contains(u"Sofia aggiunto/a! Attende l'approvazione dell'admin."_s));
        const QJsonObject profile = profileWithEmail(email);
        const QString id = profile.value(u"id"_s).toString();
        QCOMPARE(profile.value(u"role"_s).toString(), u"PARENT"_s);
        QCOMPARE(profile.value(u"gender"_s).toString(), u"F"_s);
        QCOMPARE(profile.value(u"relation"_s).toString(), u"Madre"_s);
        // The fiscal code from fill is stored, so the second-parent sheet has that field.
        QCOMPARE(profile.value(u"fiscal_code"_s).toString(), u"FMGPLA80A41H501X"_s);
        QCOMPARE(guardiansOf(u"fs_noa"_s), (QStringList{luca.id, id}));
        QCOMPARE(guardiansOf(u"fs_leo"_s), (QStringList{luca.id, id}));

        // Sofia is appended after Luca on the page, and her tile carries the pending mark.
        QTRY_COMPARE(tileTitles(page, u"parentTile"_s), (QStringList{u"Luca Galli"_s, u"Sofia Fumagalli"_s}));
        QVERIFY(isPending(tileNamed(page, u"parentTile"_s, u"Sofia Fumagalli"_s)));
        // With two parents present, the second-parent button disappears.
        QVERIFY(!groupButton(page, u"addSecondParentButton"_s));
    }
};

PIMBROOK_TEST_CLASS(FamilyManagementTest)
#include "test_family_management.moc"
