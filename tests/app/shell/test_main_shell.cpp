/*
 * Tests the main shell that frames the admin, educator and parent pages. Each tab or logo test
 * builds an AppRouterFixture, navigates its router and reaches the shell through frameOf, then
 * drives the bar's tabs and logo button with simulated clicks and keys. The tab tests judge
 * results only through the router: which screen it shows, its location and whether it can pop. The
 * card test builds the school sheet straight from tenant JSON with no router at all. The logo
 * tests time their checks against MainShell::flipDurationMs and find open sheets through
 * AppUI::topmostOverlay.
 */
#include "../routes/app_router_fixture.h"
#include "screen_lookup.h"
#include "screens/shared/shell/main_shell.h"
#include "services/demo/demo_mode.h"
#include "test_registry.h"
#include "widgets/app_ui.h"
#include "widgets/desktop_input.h"
#include "widgets/modal_overlay.h"
#include "widgets/network_image.h"

#include <QAbstractButton>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Finds the MainShell as the parent of the router's current shell widget. Returns null when no
// shell is current, or when that parent is not a MainShell, because qobject_cast fails.
MainShell* frameOf(const AppRouterFixture& f) {
    auto* shell = f.router->currentShell();
    return shell ? qobject_cast<MainShell*>(shell->parent()) : nullptr;
}

// A tab counts as current only by its accessible description, so the bar must keep that
// description in step with the selection for these checks to pass.
bool isCurrentTab(QAbstractButton* tab) {
    return tab->accessibleDescription() == u"Scheda attiva"_s;
}

} // namespace

using testsupport::labelText;

// Each slot builds its own fixture, so no router or shell state carries over between tests. Only
// the input filter from initTestCase is installed once for the whole class.
class MainShellTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fields mark typed input through the app's input filter, as in the app.
    void initTestCase() { desktop_input::install(); }

    // The bar: the other tab shows its branch as it was left, the current tab goes back to its first page.
    void tabsKeepAndResetBranchStacks() {
        AppRouterFixture f;
        f.router->go(u"/admin"_s);
        MainShell* frame = frameOf(f);
        QVERIFY(frame);
        QCOMPARE(frame->homeTab()->accessibleName(), u"Home"_s);
        QCOMPARE(frame->settingsTab()->accessibleName(), u"Impostazioni"_s);
        // Entering /admin lands in the shell with Home already selected, before any tab has been
        // clicked.
        QVERIFY(isCurrentTab(frame->homeTab()));

        f.router->push(u"/admin/approvals"_s);
        // Clicking the tab that is already current drops the pushed approvals page: the branch
        // goes back to its dashboard and nothing is left to pop.
        QTest::mouseClick(frame->homeTab(), Qt::LeftButton);
        QCOMPARE(f.shown().screenClass, u"AdminDashboard"_s);
        QVERIFY(!f.router->canPop());

        f.router->push(u"/admin/children"_s);
        // The children page is left on top of the Home branch so the later return to Home can show
        // it again.
        QTest::mouseClick(frame->settingsTab(), Qt::LeftButton);
        QVERIFY(isCurrentTab(frame->settingsTab()));
        QVERIFY(!isCurrentTab(frame->homeTab()));
        QCOMPARE(f.shown().screenClass, u"SettingsScreen"_s);
        f.router->push(u"/admin_settings/edit_profile"_s);

        // Back on Home the children page reappears. Settings then shows the edit-profile page
        // pushed there, and a second click on the already current Settings tab resets that branch
        // to its first page and location.
        QTest::mouseClick(frame->homeTab(), Qt::LeftButton);
        QCOMPARE(f.shown().screenClass, u"AdminChildrenScreen"_s);
        QTest::mouseClick(frame->settingsTab(), Qt::LeftButton);
        QCOMPARE(f.shown().screenClass, u"EditProfileScreen"_s);
        QTest::mouseClick(frame->settingsTab(), Qt::LeftButton);
        QCOMPARE(f.shown().screenClass, u"SettingsScreen"_s);
        QCOMPARE(f.router->location(), u"/admin_settings"_s);

        // The calendar is declared in the settings branch: opening it keeps "Impostazioni" current.
        f.router->push(u"/admin/calendar"_s);
        // The /admin prefix of the path does not move the highlight back to Home.
        QVERIFY(isCurrentTab(frame->settingsTab()));
        // The same MainShell object is still current, so the push did not rebuild the frame.
        QCOMPARE(frameOf(f), frame);
    }

    // A page opened inside a tab holding "Leo" typed: choosing the tab already selected, by mouse or by
    // keyboard, asks "Uscire senza salvare?" as its back arrow does; "Resta" keeps the page and its text.
    void sameTabAsksOverUnsavedInput_data() {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("mouse") << false;
        QTest::newRow("keyboard") << true;
    }
    // Pushes an ad hoc page with one line edit into the Settings branch, types into it, then
    // chooses Settings again. The question appearing over that page proves the unsaved-input guard
    // also runs when the chosen tab is the current one.
    void sameTabAsksOverUnsavedInput() {
        QFETCH(bool, keyboard);
        AppRouterFixture f;
        f.router->go(u"/admin"_s);
        MainShell* frame = frameOf(f);
        QVERIFY(frame);
        QTest::mouseClick(frame->settingsTab(), Qt::LeftButton);
        QCOMPARE(f.shown().screenClass, u"SettingsScreen"_s);
        // QPointer because the router owns the page: if the page is deleted, the pointer turns
        // null instead of dangling, and the later checks rely on that.
        QPointer<QLineEdit> name;
        // The factory runs when the router builds the page and fills name through the captured
        // reference. The returned handle is not needed.
        auto pushing = f.router->pushPage([&name]() -> QWidget* {
            auto* page = new QWidget;
            page->setObjectName(u"RegistraBambino"_s);
            name = new QLineEdit(page);
            name->setObjectName(u"firstNameLineEdit"_s);
            (new QVBoxLayout(page))->addWidget(name);
            return page;
        });
        Q_UNUSED(pushing)
        QTRY_VERIFY(name && name->isVisible());
        // Focus first so the typed keys reach the field and pass through the input filter
        // installed in initTestCase.
        name->setFocus();
        QTest::keyClicks(name, u"Leo"_s);
        const auto chooseSettings = [&] {
            if (keyboard) {
                // The keyboard path gives the tab focus with a tab-key reason first, so the Space
                // key activates it as it would for a user tabbing to it.
                frame->settingsTab()->setFocus(Qt::TabFocusReason);
                QTest::keyClick(frame->settingsTab(), Qt::Key_Space);
            } else {
                QTest::mouseClick(frame->settingsTab(), Qt::LeftButton);
            }
        };
        chooseSettings();
        ModalOverlay* question = nullptr;
        // The search is anchored at the field, so the overlay found covers the pushed page. It is
        // polled because the question may open after the click returns.
        QTRY_VERIFY((question = AppUI::topmostOverlay(name)));
        QCOMPARE(question->accessibleName(), u"Uscire senza salvare?"_s);
        // While the question is open, the page is still on the stack.
        QVERIFY(f.router->canPop());
        // Clicks every button on the topmost overlay whose text matches. The overlay is looked up
        // again on each call because each question opens its own overlay.
        const auto answer = [&](const QString& text) {
            for (QPushButton* button : AppUI::topmostOverlay(name)->findChildren<QPushButton*>())
                if (button->text() == text) button->click();
        };
        answer(u"Resta"_s);
        // The dismissed overlay may linger while it animates out, so an overlay that is gone and
        // one that is closing both count.
        QTRY_VERIFY(!AppUI::topmostOverlay(name) || AppUI::topmostOverlay(name)->isClosing());
        QVERIFY(name && name->text() == u"Leo"_s);
        QVERIFY(f.router->canPop());
        chooseSettings();
        // Waits for a fresh overlay that is not closing, so the Esci click cannot land on the one
        // still fading out.
        QTRY_VERIFY(AppUI::topmostOverlay(name) && !AppUI::topmostOverlay(name)->isClosing());
        answer(u"Esci"_s);
        // Esci discards the page: Settings shows again and nothing is left to pop.
        QTRY_COMPARE(f.shown().screenClass, u"SettingsScreen"_s);
        QVERIFY(!f.router->canPop());
    }

    // The rows separate absent from empty. Placeholders appear only for missing or null values,
    // while empty strings stay empty and an empty logo leaves the image URL empty.
    void schoolInfoCardTexts_data() {
        QTest::addColumn<QJsonObject>("tenant");
        QTest::addColumn<QStringList>("texts"); // name, address, e-mail, telephone
        QTest::addColumn<QString>("logo");

        const QJsonObject full{{u"name"_s, u"Girasoli"_s},
                               {u"address"_s, u"Via Roma 1"_s},
                               {u"email"_s, u"info@girasoli.it"_s},
                               {u"phone"_s, u"0123"_s},
                               {u"logo_url"_s, u"http://127.0.0.1:1/logo.png"_s}};
        QTest::newRow("everything") << full
                                    << QStringList{u"Girasoli"_s, u"Via Roma 1"_s, u"info@girasoli.it"_s,
                                                   u"0123"_s}
                                    << u"http://127.0.0.1:1/logo.png"_s;
        QTest::newRow("nothing") << QJsonObject()
                                 << QStringList{u"Scuola Non Definita"_s, u"Nessun indirizzo disponibile"_s,
                                                u"Nessuna email fornita"_s, u"Nessun telefono fornito"_s}
                                 << QString();
        QJsonObject empty = full;
        // Every key is set to an empty string, so this row checks that empty is not treated as
        // absent.
        for (const auto& key : {u"name"_s, u"address"_s, u"email"_s, u"phone"_s, u"logo_url"_s})
            empty.insert(key, u""_s);
        QTest::newRow("empty texts stay empty, an empty logo gives the icon")
            << empty << QStringList{QString(), QString(), QString(), QString()} << QString();
        QJsonObject nulls = full;
        // A null email and a missing name both take their placeholders, while the other fields
        // keep the full values.
        nulls.insert(u"email"_s, QJsonValue::Null);
        nulls.remove(u"name"_s);
        QTest::newRow("null and missing keys count as absent")
            << nulls
            << QStringList{u"Scuola Non Definita"_s, u"Via Roma 1"_s, u"Nessuna email fornita"_s, u"0123"_s}
            << u"http://127.0.0.1:1/logo.png"_s;
    }
    void schoolInfoCardTexts() {
        QFETCH(QJsonObject, tenant);
        QFETCH(QStringList, texts);
        QFETCH(QString, logo);
        // Builds the card directly from SchoolTenant::fromJson with no shell. The unique_ptr
        // deletes it when the test ends.
        std::unique_ptr<QWidget> card(MainShell::buildSchoolInfoCard(SchoolTenant::fromJson(tenant)));
        QCOMPARE(labelText(card.get(), u"schoolInfoName"_s), texts.at(0));
        QCOMPARE(labelText(card.get(), u"schoolInfoAddress"_s), texts.at(1));
        QCOMPARE(labelText(card.get(), u"schoolInfoEmail"_s), texts.at(2));
        QCOMPARE(labelText(card.get(), u"schoolInfoPhone"_s), texts.at(3));
        auto* image = card->findChild<NetworkImage*>(u"schoolInfoLogo"_s);
        QVERIFY(image);
        // The URL is compared as a string, so an absent or empty logo must leave an empty URL.
        QCOMPARE(image->url().toString(), logo);
        auto* close = card->findChild<QPushButton*>(u"schoolInfoClose"_s);
        QVERIFY(close);
        QCOMPARE(close->text(), u"Chiudi"_s);
    }

    // The fixture gives no backend client, so the tenant stays empty. A logo click must then
    // neither start the flip nor, after a full flip plus slack, open a sheet.
    void logoDoesNothingWithoutASchool() {
        AppRouterFixture f; // no backend client: the school cannot be read
        f.router->go(u"/parent"_s);
        MainShell* frame = frameOf(f);
        // A short pause lets any tenant read settle before its absence is asserted.
        QTest::qWait(50);
        QVERIFY(!frame->tenant());
        QTest::mouseClick(frame->logoButton(), Qt::LeftButton);
        QVERIFY(!frame->isFlipping());
        QTest::qWait(MainShell::flipDurationMs + 100);
        QVERIFY(!AppUI::topmostOverlay(frame));
    }

    // A second tap during the turn restarts it; only the turn that ends opens the sheet, once.
    void logoTurnsThenOpensOneSheet() {
        AppRouterFixture f;
        // Demo mode with the educator role is set before navigating, and the test then waits until
        // the shell's tenant is filled.
        f.container->setState(isDemoModeProvider, true);
        f.container->setState(demoRoleProvider, std::optional<UserRole>(UserRole::educator));
        f.router->go(u"/educator"_s);
        MainShell* frame = frameOf(f);
        QTRY_VERIFY(frame->tenant().has_value());
        const QString schoolName = frame->tenant()->name.value_or(QString());

        // Timeline: first click at 0 and a second at half the flip. After one full duration plus
        // 50 ms there must still be no sheet, which shows the second click restarted the turn. The
        // sheet then opens once the restarted turn ends.
        QTest::mouseClick(frame->logoButton(), Qt::LeftButton);
        QVERIFY(frame->isFlipping());
        QTest::qWait(MainShell::flipDurationMs / 2);
        QVERIFY(!AppUI::topmostOverlay(frame));
        QTest::mouseClick(frame->logoButton(), Qt::LeftButton);
        QTest::qWait(MainShell::flipDurationMs / 2 + 50);
        QVERIFY(!AppUI::topmostOverlay(frame)); // the restarted turn has not ended yet
        QTRY_VERIFY(AppUI::topmostOverlay(frame));
        QTest::qWait(MainShell::flipDurationMs);
        // Waiting one more full duration and counting every ModalOverlay in the view confirms that
        // only one sheet was opened.
        QCOMPARE(f.view->findChildren<ModalOverlay*>().size(), 1);

        ModalOverlay* sheet = AppUI::topmostOverlay(frame);
        // The sheet shows the tenant's name and closes through its own close button.
        QCOMPARE(labelText(sheet, u"schoolInfoName"_s), schoolName);
        QTest::mouseClick(sheet->findChild<QPushButton*>(u"schoolInfoClose"_s), Qt::LeftButton);
        QTRY_VERIFY(!AppUI::topmostOverlay(frame));
    }
};

PIMBROOK_TEST_CLASS(MainShellTest)
#include "test_main_shell.moc"
