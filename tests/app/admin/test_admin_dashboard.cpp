// The administrator's home against the in-process server: which tiles it shows for the school, the
// school id chip, where the tiles lead, the tour's steps and "Esci".

#include "admin_fixture.h"
#include "desktop_screens.h"
#include "recording_speech_engine.h"
#include "screens/admin/admin_dashboard.h"
#include "screens/admin/admin_tile.h"
#include "screens/admin/admin_tools.h"
#include "screens/admin/school_id_chip.h"
#include "services/platform/app_paths.h"
#include "services/providers/providers.h"
#include "test_registry.h"
#include "tour_lookup.h"
#include "widgets/tour_overlay.h"
#include "widgets/tutorial_session.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace admintest;

namespace {

// Collects the tile texts in the order `page->tiles()` returns them, so comparing against
// `everyTile` checks order as well as which tiles are present.
QStringList labels(const AdminDashboard* page) {
    QStringList texts;
    for (const AdminTile* tile : page->tiles())
        texts.append(tile->text());
    return texts;
}

// The full tile list in display order. Tests expect it with the canteen on, and without "Mensa"
// (through `without`) with it off; its 12 entries match the count checked when the tiles must fit
// a screen.
const QStringList everyTile{
    u"Approvazioni"_s,   u"Staff"_s,   u"Presenze"_s, u"Classi"_s,    u"Alunni"_s, u"Nuclei Familiari"_s,
    u"Bacheca Avvisi"_s, u"Terapie"_s, u"Mensa"_s,    u"Documenti"_s, u"Rette"_s,  u"Feedbacks"_s};

// Takes the list by value, so the shared `everyTile` stays untouched. `removeAll` drops every
// matching entry, and a label that is absent gives the list back unchanged.
QStringList without(QStringList list, const QString& label) {
    list.removeAll(label);
    return list;
}

} // namespace

class AdminDashboardTest : public AdminScreenTest {
    Q_OBJECT

private Q_SLOTS:
    // The server starts once for the whole class; `init` below resets its school data before each
    // test.
    void initTestCase() { startServer(); }
    // Runs before every test, so each one starts from the same school and preferences. The
    // tutorial session also gets a fresh `RecordingSpeechEngine` each time, so tours started by
    // earlier tests leave nothing behind.
    void init() {
        resetSchool();
        resetPreferences();
        TutorialSession::setSpeechEngine(std::make_shared<RecordingSpeechEngine>());
    }

    // The third row expects every tile even though the canteen flag is false: without a signed-in
    // school record, the page does not drop "Mensa".
    void tilesFollowTheCanteen_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("canteen");
        QTest::addColumn<QStringList>("tiles");
        QTest::newRow("canteen on") << true << true << everyTile;
        QTest::newRow("canteen off: Documenti right after Terapie")
            << true << false << without(everyTile, u"Mensa"_s);
        QTest::newRow("no school record: every tile") << false << false << everyTile;
    }
    void tilesFollowTheCanteen() {
        QFETCH(bool, signedIn);
        QFETCH(bool, canteen);
        QFETCH(QStringList, tiles);
        // Each row rewrites the school's `canteen_enabled` flag before the harness is built, so
        // the page loads the row's value from the server.
        resetSchool({{u"canteen_enabled"_s, canteen}});
        testsupport::ScreenHarness desk(*m_server);
        // With no sign-in the page runs without an administrator session, and the id chip is then
        // expected to stay hidden.
        if (signedIn) desk.signIn(m_school->admin);
        auto* page = desk.show<AdminDashboard>();
        // QTRY because the tiles come from an asynchronous load of the school; a plain compare
        // could run before it finishes.
        QTRY_COMPARE(labels(page), tiles);
        QTRY_COMPARE(page->schoolIdChip()->isVisible(), signedIn);
        // The chip's spoken name is the "ID Scuola: " prefix plus the bare id; the clipboard test
        // checks that the copy drops the prefix.
        if (signedIn) QCOMPARE(page->schoolIdChip()->accessibleName(), u"ID Scuola: "_s + schoolId());
    }

    // Maximised on a laptop or a full HD screen, the home shows every tile without scrolling.
    void everyTileFitsADesktopScreen_data() {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    // Fitting is proven geometrically. The window is resized for the screen, the page must take
    // the full screen width, and the scroll bar must sit at 0. Every tile's rectangle, mapped into
    // viewport coordinates, must then lie wholly inside the viewport.
    void everyTileFitsADesktopScreen() {
        QFETCH(QSize, screen);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = desk.show<AdminDashboard>();
        desk.window()->resize(testsupport::pageRoomOn(screen));
        QTRY_VERIFY(page->schoolIdChip()->isVisible());
        // Twelve tiles, as in `everyTile`: the default school has the canteen on.
        QCOMPARE(page->tiles().size(), 12);
        auto* scroll = page->findChild<QScrollArea*>();
        QTRY_COMPARE(page->width(), screen.width());
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        const QRect viewport(QPoint(), scroll->viewport()->size());
        for (AdminTile* tile : page->tiles()) {
            // The tile's top-left corner is mapped into the viewport's coordinates.
            // `QRect::contains` with a rectangle needs the whole tile inside, so a tile cut off at
            // the bottom fails with its text as the message.
            const QRect shown(tile->mapTo(scroll->viewport(), QPoint()), tile->size());
            QVERIFY2(viewport.contains(shown), qPrintable(tile->text()));
        }
    }

    // The canteen flag going off and on again adds or takes away the "Mensa" tile alone: the other tiles
    // stay the same widgets, so a tour running over them keeps its highlights.
    void canteenFlipChangesOnlyItsTile() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = desk.show<AdminDashboard>();
        QTRY_VERIFY(page->schoolIdChip()->isVisible());
        // `QPointer` turns null if a tile widget is destroyed. `sameOthers` checks for null, so a
        // rebuilt tile fails the test rather than comparing a dangling pointer.
        QList<QPointer<AdminTile>> others;
        for (AdminTile* tile : page->tiles())
            if (tile != page->tile(u"mensa"_s)) others.append(tile);
        QCOMPARE(others.size(), 11);
        // The tour starts before the flag flips, so the test can later check that its targets
        // still point at the live tile widgets.
        QTest::mouseClick(page->findChild<QToolButton*>(u"tutorialButton"_s), Qt::LeftButton);
        QTRY_VERIFY(testsupport::tourOverlay(page));
        // True only when the tiles now shown, minus any "Mensa" tile, are the same widgets in the
        // same order as those recorded before the flip, and none of them was destroyed.
        const auto sameOthers = [&] {
            QList<AdminTile*> expected;
            for (const QPointer<AdminTile>& tile : std::as_const(others))
                expected.append(tile.data());
            QList<AdminTile*> shown = page->tiles();
            shown.removeAll(page->tile(u"mensa"_s));
            return shown == expected && !expected.contains(nullptr);
        };

        resetSchool({{u"canteen_enabled"_s, false}});
        // Invalidating the school provider makes the page reload the school and react to the new
        // flag.
        desk.container().invalidate(currentSchoolTenantProvider);
        QTRY_VERIFY(!page->tile(u"mensa"_s));
        // Flushes pending `deleteLater` calls, so any tile removed that way is really destroyed.
        // Its `QPointer` is then null before `sameOthers` runs, instead of the check passing on a
        // widget still waiting to be deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(sameOthers());
        // Every tour step except "mensa" must still highlight the widget the page now returns for
        // its id.
        for (const TourTarget& target : testsupport::tourOverlay(page)->targets())
            if (target.id != u"mensa"_s) QCOMPARE(target.key.data(), page->tile(target.id));

        resetSchool({{u"canteen_enabled"_s, true}});
        desk.container().invalidate(currentSchoolTenantProvider);
        QTRY_VERIFY(page->tile(u"mensa"_s));
        QVERIFY(sameOthers());
        // After "Mensa" comes back, the full list must match `everyTile`, so the tile is put back
        // between "Terapie" and "Documenti", not added at the end.
        QCOMPARE(labels(page), everyTile);
        QVERIFY(page->tile(u"mensa"_s)->isVisible());
    }

    // The checks right after `invalidate` run without waiting: the old chip and the "Mensa" tile
    // must still be there. Only the QTRY afterwards waits for the reload to remove the tile.
    void lastSchoolStaysWhileReloading() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = desk.show<AdminDashboard>();
        QTRY_VERIFY(page->schoolIdChip()->isVisible());
        QVERIFY(page->tile(u"mensa"_s));
        resetSchool({{u"canteen_enabled"_s, false}});
        desk.container().invalidate(currentSchoolTenantProvider);
        // Reloading: what was shown stays.
        QVERIFY(page->schoolIdChip()->isVisible());
        QVERIFY(page->tile(u"mensa"_s));
        QTRY_VERIFY(!page->tile(u"mensa"_s));
        QCOMPARE(labels(page), without(everyTile, u"Mensa"_s));
    }

    // The clipboard is cleared first, so the compare cannot pass on text left by an earlier test.
    void chipCopiesTheBareId() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = desk.show<AdminDashboard>();
        QTRY_VERIFY(page->schoolIdChip()->isVisible());
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(page->schoolIdChip(), Qt::LeftButton);
        // The clipboard gets the bare id, without the "ID Scuola: " prefix the chip uses as its
        // spoken name.
        QCOMPARE(QGuiApplication::clipboard()->text(), schoolId());
        QCOMPARE(desk.messages(), QStringList{u"ID Scuola copiato negli appunti"_s});
    }

    // Only "/admin" gets a page builder. Every tool's path is collected and handed to `open` along
    // with it.
    void tilesOpenTheirPages() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        QStringList paths;
        for (const AdminTool& tool : adminTools())
            paths.append(tool.path);
        desk.open({{u"/admin"_s, [](const ScreenContext& c) -> QWidget* { return new AdminDashboard(c); }}},
                  u"/admin"_s, paths);
        auto* page = desk.page<AdminDashboard>();
        QTRY_VERIFY(page->schoolIdChip()->isVisible());
        // Each tile is tried from the dashboard in turn. The click must land on the tool's path
        // with a page to pop back to, and the test waits to be back on "/admin" before the next
        // tile.
        for (const AdminTool& tool : adminTools()) {
            QTest::mouseClick(page->tile(tool.id), Qt::LeftButton);
            QCOMPARE(desk.location(), tool.path);
            QVERIFY(desk.router().canPop());
            desk.router().pop();
            QTRY_COMPARE(desk.location(), u"/admin"_s);
        }
    }

    // Tour ids do not follow the tile order: "rette" comes right after "terapie", and "bacheca"
    // after "rette". The list has 11 ids against 12 tiles, and no "feedbacks" step.
    void tourOrder_data() {
        QTest::addColumn<bool>("canteen");
        QTest::addColumn<QStringList>("steps");
        const QStringList withCanteen{u"approvazioni"_s, u"staff"_s,    u"presenze"_s, u"classi"_s,
                                      u"alunni"_s,       u"genitori"_s, u"terapie"_s,  u"rette"_s,
                                      u"bacheca"_s,      u"mensa"_s,    u"documenti"_s};
        QTest::newRow("canteen on: eleven steps, rette after terapie") << true << withCanteen;
        QTest::newRow("canteen off: bacheca straight to documenti")
            << false << without(withCanteen, u"mensa"_s);
    }
    void tourOrder() {
        QFETCH(bool, canteen);
        QFETCH(QStringList, steps);
        resetSchool({{u"canteen_enabled"_s, canteen}});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = desk.show<AdminDashboard>();
        // Waits until the page reflects the row's canteen flag before starting the tour, so the
        // steps are built from the loaded tiles.
        QTRY_COMPARE(page->tile(u"mensa"_s) != nullptr, canteen);
        QTest::mouseClick(page->findChild<QToolButton*>(u"tutorialButton"_s), Qt::LeftButton);
        QTRY_VERIFY(testsupport::tourOverlay(page));
        const QList<TourTarget> targets = testsupport::tourOverlay(page)->targets();
        QStringList ids;
        for (const TourTarget& target : targets) {
            ids.append(target.id);
            // Each step highlights the tile of its own name; the first seven put the card below.
            QCOMPARE(target.key.data(), page->tile(target.id));
            // `ids.size()` is the 1-based step number right after the append, so steps 8 and later
            // must have the card above. With the canteen on, that is "rette", "bacheca", "mensa"
            // and "documenti"; with it off, the last three of ten.
            QCOMPARE(target.side == TourTarget::CardSide::Above, ids.size() > 7);
        }
        QCOMPARE(ids, steps);
        // Starting again replaces the running tour.
        TutorialSession* first = testsupport::tourSession(page);
        QTest::mouseClick(page->findChild<QToolButton*>(u"tutorialButton"_s), Qt::LeftButton);
        QTRY_VERIFY(testsupport::tourSession(page) != first && testsupport::tourOverlay(page));
        // A single overlay left in the window means the first tour's overlay went away when the
        // second started.
        QTRY_COMPARE(page->window()->findChildren<TourOverlay*>().size(), 1);
    }

    // Only the login path is registered besides "/admin". After "Esci" the location must be the
    // login page with no history to pop back to, and the client must hold no session.
    void exitSignsOutToLogin() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        desk.open({{u"/admin"_s, [](const ScreenContext& c) -> QWidget* { return new AdminDashboard(c); }}},
                  u"/admin"_s, {AppPaths::login});
        auto* page = desk.page<AdminDashboard>();
        QTest::mouseClick(page->findChild<QToolButton*>(u"signOutButton"_s), Qt::LeftButton);
        QTRY_COMPARE(desk.location(), AppPaths::login);
        QVERIFY(!desk.router().canPop());
        QVERIFY(!desk.client().auth().currentSession());
    }
};

PIMBROOK_TEST_CLASS(AdminDashboardTest)
#include "test_admin_dashboard.moc"
