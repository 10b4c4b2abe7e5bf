// The parents' home against the in-process server: the waiting page, one tab per child with its fee
// warnings and class, the tiles and where they lead, the canteen switch, and the tour that ends in the
// canteen sheet's own.

#include "parent_fixture.h"
#include "recording_speech_engine.h"
#include "refusing_front.h"
#include "screens/parent/canteen_booking_sheet.h"
#include "screens/parent/fee_banner_view.h"
#include "screens/parent/parent_child_card.h"
#include "screens/parent/parent_child_tab.h"
#include "screens/parent/parent_dashboard.h"
#include "screens/parent/parent_tile.h"
#include "screens/shared/scanner/scanner_screen.h"
#include "server_test.h"
#include "services/platform/credential_store.h"
#include "services/platform/local_storage_service.h"
#include "services/providers/fee_providers.h"
#include "services/providers/people_providers.h"
#include "test_registry.h"
#include "tour_lookup.h"
#include "widgets/async_body.h"
#include "widgets/collapsing_header.h"
#include "widgets/count_tab_bar.h"
#include "widgets/empty_state.h"
#include "widgets/school_ui_components.h"
#include "widgets/tour_overlay.h"
#include "widgets/tour_step_card.h"
#include "widgets/tutorial_session.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace parenttest;

namespace {

// Builds one row for the seeded school_fees table, with the amount fixed at 250 and admin
// confirmation always false. The due date is set to midnight of the given day in local ISO text.
// Rows are placed relative to monday, so with the clock pinned at monday 08:00 a due day of
// monday.addDays(-3) reads as three days late.
QJsonObject homeFeeRow(const QString& id, const QString& school, const QString& child,
                       const QString& description, QDate due, bool paid = false) {
    return {{u"id"_s, id},
            {u"school_id"_s, school},
            {u"child_id"_s, child},
            {u"description"_s, description},
            {u"amount"_s, 250},
            {u"due_date"_s, models::toIsoLocalText(QDateTime(due, QTime(0, 0)))},
            {u"iban"_s, u"IT00"_s},
            {u"is_paid_by_parent"_s, paid},
            {u"is_confirmed_by_admin"_s, false}};
}

// Finds the tile grid by object name and collects its tiles' titles in the order findChildren
// returns them. A missing grid yields an empty list, so the comparison fails instead of
// dereferencing null.
QStringList parentTileTitles(const QWidget* tab, const QString& grid) {
    QStringList titles;
    if (auto* holder = tab->findChild<QWidget*>(grid))
        for (const ParentTile* tile : holder->findChildren<ParentTile*>())
            titles.append(tile->title());
    return titles;
}

// Collects the text of every fee banner on a child's tab, so the test can compare all warnings at
// once, or check that none are shown.
QStringList bannerTexts(const ParentChildTab* tab) {
    QStringList found;
    for (const FeeBannerView* banner : tab->banners())
        found.append(banner->text());
    return found;
}

// Yields null both for a null overlay and for a card that is not a TourStepCard. This lets QTRY
// loops poll it while the card is being replaced.
TourStepCard* card(TourOverlay* overlay) {
    return overlay ? qobject_cast<TourStepCard*>(overlay->card()) : nullptr;
}

// Advances a tour by clicking its Next button, looked up by object name; the test fails if the
// overlay has no such button.
void pressNext(TourOverlay* overlay) {
    QTest::mouseClick(overlay->findChild<QPushButton*>(u"tourNextButton"_s), Qt::LeftButton);
}

} // namespace

class ParentHomeTest : public testsupport::ServerTest {
    Q_OBJECT

    QTemporaryDir m_preferences;
    // m_giulia is created with true and a first name, m_waiting with false and lands on the
    // waiting page, m_alone gets no children, and m_marta heads Leo and is Alba's second guardian.
    testsupport::SeededUser m_giulia, m_waiting, m_alone, m_marta;
    // Luca is in classA, and Sara points at a class id that no seeded class has. Alba has no class
    // and two guardians, and Leo belongs to Marta alone.
    const QString m_luca = u"child_luca"_s, m_sara = u"child_sara"_s;
    const QString m_alba = u"child_alba"_s, m_leo = u"child_leo"_s;

    // The home once its profile and the family's lists have arrived.
    ParentDashboard* home(testsupport::ScreenHarness& desk) {
        // Shows the dashboard as the harness's page, then blocks until settle reports that its
        // data has loaded.
        auto* page = desk.show<ParentDashboard>();
        settle(desk, page);
        return page;
    }
    // A page counts as settled when its body has reached the data state and four providers hold a
    // value and are no longer loading: children, classes, fees and tenant. Tabs and tiles depend
    // on all four.
    static void settle(testsupport::ScreenHarness& desk, ParentDashboard* page) {
        state::ProviderContainer& c = desk.container();
        const auto settled = [&c](const auto& provider) {
            const auto state = c.read(provider);
            return state.hasValue() && !state.isLoading();
        };
        // QTRY_VERIFY returns from the enclosing function when it fails. The immediately invoked
        // lambda confines that return to the lambda body.
        [&] {
            QTRY_VERIFY(page->body()->state() == AsyncBody::State::data);
            QTRY_VERIFY(settled(supabaseChildrenProvider) && settled(supabaseClassesProvider) &&
                        settled(supabaseSchoolFeesProvider) && settled(currentSchoolTenantProvider));
        }();
        // A short extra wait lets events queued after the last provider settled be processed
        // before the test inspects the page.
        QTest::qWait(50);
    }

private Q_SLOTS:
    // Runs once for the whole class. Every test reuses these users, children and fees, so tests
    // that change shared server state must restore it.
    void initTestCase() {
        startServer();
        const QString s = m_school->schoolId;
        m_giulia = m_server->createUser(s, u"PARENT"_s, u"giulia@girasoli.it"_s, u"password123"_s, true,
                                        {{u"first_name"_s, u"Giulia"_s}});
        m_waiting = m_server->createUser(s, u"PARENT"_s, u"attesa@girasoli.it"_s, u"password123"_s, false);
        m_alone = m_server->createUser(s, u"PARENT"_s, u"sola@girasoli.it"_s);
        m_marta = m_server->createUser(s, u"PARENT"_s, u"marta@girasoli.it"_s);
        QJsonObject alba = childRow(m_alba, s, m_giulia.id, {}, u"Alba"_s);
        alba.insert(u"guardian_ids"_s, QJsonArray{m_giulia.id, m_marta.id});
        // Giulia heads Luca, Sara and Alba, where Alba also lists Marta in guardian_ids. Leo
        // belongs to Marta alone.
        m_server->seed(u"children"_s,
                       QJsonArray{childRow(m_luca, s, m_giulia.id, m_school->classA, u"Luca"_s),
                                  childRow(m_sara, s, m_giulia.id, u"class_deleted"_s, u"Sara"_s), alba,
                                  childRow(m_leo, s, m_marta.id, {}, u"Leo"_s)});
        // Four fees cover four cases. fee_late is unpaid and three days overdue. fee_paid is
        // overdue but paid, so it shows no banner. fee_today falls due on monday, giving the "Oggi
        // scade" banner. fee_next is due tomorrow and shows no banner.
        m_server->seed(
            u"school_fees"_s,
            QJsonArray{homeFeeRow(u"fee_late"_s, s, m_luca, u"Retta Marzo"_s, monday.addDays(-3)),
                       homeFeeRow(u"fee_paid"_s, s, m_luca, u"Retta Febbraio"_s, monday.addDays(-20), true),
                       homeFeeRow(u"fee_today"_s, s, m_sara, u"Mensa Marzo"_s, monday),
                       homeFeeRow(u"fee_next"_s, s, m_sara, u"Retta Aprile"_s, monday.addDays(1))});
        QVERIFY(m_preferences.isValid());
        // Local storage must be initialised before any test. tilesLeadToTheirPages reads and
        // writes the lastCheckedChats preference through it.
        testsupport::await(LocalStorageService::init(m_preferences.filePath(u"prefs.ini"_s),
                                                     std::make_shared<MemoryCredentialStore>()));
    }
    // Runs before each test. It installs a fresh recording speech engine for tutorials and pins
    // the clock at monday 08:00, which keeps the fee day counts above fixed.
    void init() {
        TutorialSession::setSpeechEngine(std::make_shared<RecordingSpeechEngine>());
        Clock::setNow(QDateTime(monday, QTime(8, 0)));
    }

    // An unapproved parent sees only the waiting page, with a hidden header and no tab bar. The
    // back button must both sign out and navigate to /login, and /login is registered as a known
    // route.
    void waitingParentGoesBackToLogin() {
        testsupport::ScreenHarness desk(*m_server, m_waiting);
        desk.open({{u"/parent"_s, [](const ScreenContext& c) -> QWidget* { return new ParentDashboard(c); }}},
                  u"/parent"_s, {u"/login"_s});
        auto* page = desk.page<ParentDashboard>();
        QTRY_COMPARE(texts(page, u"waitingTitleLabel"_s), QStringList{u"In Attesa di Approvazione"_s});
        QVERIFY(page->header()->isHidden());
        QVERIFY(!page->tabBar());
        auto* back = page->findChild<QPushButton*>(u"backToLoginButton"_s);
        QCOMPARE(back->text(), u"Torna al Login"_s);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE(desk.location(), u"/login"_s);
        QVERIFY(!desk.client().auth().currentSession());
    }

    // Only Giulia's three children get tabs; Leo is excluded. Tab order is not asserted, so the
    // labels are sorted before comparing.
    void oneTabPerChildWithItsWarningsAndClass() {
        testsupport::ScreenHarness desk(*m_server, m_giulia);
        ParentDashboard* page = home(desk);
        QCOMPARE(page->header()->title(), u"Ciao, Giulia"_s);
        QStringList tabs;
        for (int i = 0; i < page->tabBar()->count(); ++i)
            tabs.append(page->tabBar()->tabLabel(i));
        QCOMPARE(testsupport::sorted(tabs), (QStringList{u"Alba"_s, u"Luca"_s, u"Sara"_s}));

        // Each tab's banners and class text depend on its child. The two tile grids are identical
        // for every child, and the colloqui and rette tiles exist outside those grids.
        for (ParentChildTab* tab : page->childTabs()) {
            const QString id = tab->child().id;
            const QString classText = tab->findChild<ParentChildCard*>()->classText();
            if (id == m_luca) {
                QCOMPARE(bannerTexts(tab),
                         QStringList{u"Sei in ritardo di 3 giorni sulla retta \"Retta Marzo\"."_s});
                QCOMPARE(classText, u"Classe: Sezione A"_s);
            } else if (id == m_sara) {
                QCOMPARE(bannerTexts(tab), QStringList{u"Oggi scade la retta \"Mensa Marzo\"."_s});
                QCOMPARE(classText, u"In attesa di classe"_s); // the class is gone
            } else {
                QVERIFY(bannerTexts(tab).isEmpty());
                QCOMPARE(classText, u"In attesa di classe"_s);
            }
            QCOMPARE(parentTileTitles(tab, u"childTileGrid"_s),
                     (QStringList{u"Scanner QR"_s, u"Mensa"_s, u"Diario"_s, u"Armadietto"_s}));
            QCOMPARE(parentTileTitles(tab, u"schoolTileGrid"_s),
                     (QStringList{u"Avvisi"_s, u"Documenti"_s, u"Calendario"_s, u"Presenze"_s,
                                  u"Messaggistica"_s, u"Calendario Storico"_s}));
            QVERIFY(tab->tile(u"colloqui"_s));
            QVERIFY(tab->tile(u"rette"_s));
        }

        // A fee reported paid drops its warning as the live list changes.
        auto phone = testsupport::clientFor(*m_server);
        testsupport::await(phone->auth().signInWithPassword(m_giulia.email, m_giulia.password));
        testsupport::await(
            SupabaseDataService(*phone).updateSchoolFeePayment(u"fee_late"_s, {.isPaidByParent = true}));
        QTRY_VERIFY([&] {
            for (ParentChildTab* tab : page->childTabs())
                if (tab->child().id == m_luca) return tab->banners().isEmpty();
            return false;
        }());
    }

    // The children refused: an error card with its retry, neither tabs nor "Nessun Bambino Registrato";
    // the retry once the refusal ends makes a tab per child.
    void refusedChildrenAreAnError() {
        // The flag is shared by pointer, so the predicate captured by the front can be switched
        // off later. While it is true, only GET requests to the children path are refused.
        auto refusing = std::make_shared<bool>(true);
        testsupport::RefusingFront front(*m_server, [refusing](const server::HttpExchange& e) {
            return *refusing && e.method == "GET" && e.path.endsWith(u"/children"_s);
        });
        testsupport::ScreenHarness desk(front.client(m_giulia));
        auto* page = desk.show<ParentDashboard>();
        // The children body is created asynchronously, so the test first waits for it to exist,
        // then for its error state.
        QTRY_VERIFY(page->childrenBody());
        QTRY_COMPARE(page->childrenBody()->state(), AsyncBody::State::error);
        QVERIFY(!page->findChild<EmptyState*>(u"noChildrenState"_s));
        QVERIFY(!page->tabBar());
        auto* error = qobject_cast<SchoolErrorWidget*>(page->childrenBody()->view());
        QVERIFY(error);
        *refusing = false;
        error->retryButton()->click();
        QTRY_COMPARE(page->childTabs().size(), 3);
        QCOMPARE(page->tabBar()->count(), 3);
        QVERIFY(!page->findChild<EmptyState*>(u"noChildrenState"_s));
    }

    // With no children, the empty state replaces the tabs. The tab bar exists here but is hidden,
    // unlike the waiting page, where it is null.
    void withoutChildren() {
        testsupport::ScreenHarness desk(*m_server, m_alone);
        ParentDashboard* page = home(desk);
        auto* empty = page->findChild<EmptyState*>(u"noChildrenState"_s);
        QVERIFY(empty);
        QCOMPARE(empty->title(), u"Nessun Bambino Registrato"_s);
        QVERIFY(page->tabBar()->isHidden());
    }

    // The canteen is switched off before the page loads and back on right after it settles. Later
    // tests see it enabled, while this page keeps the tiles it loaded without Mensa.
    void canteenSwitchedOff() {
        patchTenant(*m_server, m_school->schoolId, {{u"canteen_enabled"_s, false}});
        testsupport::ScreenHarness desk(*m_server, m_marta);
        ParentDashboard* page = home(desk);
        patchTenant(*m_server, m_school->schoolId, {{u"canteen_enabled"_s, true}});
        QCOMPARE(parentTileTitles(page->childTabs().first(), u"childTileGrid"_s),
                 (QStringList{u"Scanner QR"_s, u"Diario"_s, u"Armadietto"_s}));
        // The tour then ends at its last step without opening the canteen.
        page->startTutorial();
        TourOverlay* overlay = nullptr;
        QTRY_VERIFY((overlay = testsupport::tourOverlay(page)));
        // Eleven presses go through every step of the shortened tour, and the last press closes
        // it. The wait past ParentDashboard::tourHandOverMs then confirms that no canteen sheet
        // opens after the hand-over delay.
        for (int step = 0; step < 11; ++step) {
            QTRY_VERIFY(overlay->isFocused());
            pressNext(overlay);
        }
        QTRY_VERIFY(!testsupport::tourOverlay(page));
        QTest::qWait(ParentDashboard::tourHandOverMs + 200);
        QVERIFY(!desk.window()->findChild<CanteenBookingSheet*>());
    }

    // Each row maps a tile id to the route it should push. "%1" marks the child id, so storico on
    // child X expects /parent/child/X/history.
    void tilesLeadToTheirPages_data() {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("location");
        QTest::newRow("Avvisi") << u"avvisi"_s << u"/parent/communications"_s;
        QTest::newRow("Documenti") << u"documenti"_s << u"/parent/documents"_s;
        QTest::newRow("Calendario") << u"calendario"_s << u"/parent/calendar"_s;
        QTest::newRow("Presenze") << u"presenze"_s << u"/parent/attendance_log"_s;
        QTest::newRow("Messaggistica") << u"chat"_s << u"/parent/chats"_s;
        QTest::newRow("Calendario Storico") << u"storico"_s << u"/parent/child/%1/history"_s;
        QTest::newRow("Colloqui") << u"colloqui"_s << u"/parent/appointments"_s;
    }
    // Clearing lastCheckedChats first makes the chat tile's write observable. Each destination
    // route records the extra it received and builds a blank widget named after its location.
    void tilesLeadToTheirPages() {
        QFETCH(QString, tile);
        QFETCH(QString, location);
        LocalStorageService::setValue(Preferences::lastCheckedChats, QString());
        testsupport::ScreenHarness desk(*m_server, m_marta);
        auto extra = std::make_shared<QVariant>();
        RouteTable table{GoRoute{u"/parent"_s, desk.pageBuilder([](const ScreenContext& c) -> QWidget* {
                                     return new ParentDashboard(c);
                                 })}};
        for (const QString& path : {u"/parent/communications"_s, u"/parent/documents"_s,
                                    u"/parent/calendar"_s, u"/parent/attendance_log"_s, u"/parent/chats"_s,
                                    u"/parent/child/:childId/history"_s, u"/parent/appointments"_s})
            table.push_back(GoRoute{path, [extra](const RouteState& state) -> QWidget* {
                                        *extra = state.extra;
                                        auto* blank = new QWidget;
                                        blank->setObjectName(state.location);
                                        return blank;
                                    }});
        desk.open(table, u"/parent"_s);
        auto* page = desk.page<ParentDashboard>();
        settle(desk, page);
        // The clicked tile belongs to the current child's tab, and that child's id fills the
        // history path and is checked against the colloqui extra.
        ParentChildTab* tab = page->currentChildTab();
        const QString childId = tab->child().id;
        QTest::mouseClick(tab->tile(tile), Qt::LeftButton);
        QTRY_COMPARE(desk.location(), location.contains(u"%1"_s) ? location.arg(childId) : location);
        // The appointments route must receive the current child's profile as its extra. The chat
        // tile must stamp lastCheckedChats with the pinned Clock::now() in ISO form.
        if (tile == u"colloqui"_s) QCOMPARE(extra->value<ChildProfile>().id, childId);
        if (tile == u"chat"_s)
            QCOMPARE(
                QDateTime::fromString(LocalStorageService::value(Preferences::lastCheckedChats), Qt::ISODate),
                Clock::now());
        // Popping back to /parent confirms that each tile pushed its page rather than replacing
        // the dashboard.
        desk.router().pop();
        QTRY_COMPARE(desk.location(), u"/parent"_s);
    }

    // canPop confirms the scanner was pushed on top of the dashboard instead of replacing it.
    void scannerTilePushesTheScanner() {
        testsupport::ScreenHarness desk(*m_server, m_marta);
        desk.open({{u"/parent"_s, [](const ScreenContext& c) -> QWidget* { return new ParentDashboard(c); }}},
                  u"/parent"_s);
        auto* page = desk.page<ParentDashboard>();
        settle(desk, page);
        QTest::mouseClick(page->currentChildTab()->tile(u"qr"_s), Qt::LeftButton);
        QTRY_VERIFY(desk.page<ScannerScreen>());
        QVERIFY(desk.router().canPop());
    }

    // The tour walks the first child's tiles; "AVANTI" at "mensa" opens the canteen sheet in tour mode for
    // the first child the parent heads (Marta is only Alba's guardian), which explains itself and closes.
    void tourHandsOverToTheCanteenSheet() {
        testsupport::ScreenHarness desk(*m_server, m_marta);
        ParentDashboard* page = home(desk);
        page->startTutorial();
        TourOverlay* overlay = nullptr;
        QTRY_VERIFY((overlay = testsupport::tourOverlay(page)));
        QStringList titles;
        // The loop reads all twelve step titles but presses Next only eleven times. The step at
        // index 11 (Mensa) stays open, so the press after the loop is the one that triggers the
        // hand-over. Dashboard cards use a 14-pixel text font.
        for (int step = 0; step < 12; ++step) {
            QTRY_VERIFY(overlay->isFocused());
            titles.append(card(overlay)->title());
            QCOMPARE(card(overlay)->textLabel()->font().pixelSize(), 14);
            if (step < 11) pressNext(overlay);
        }
        QCOMPARE(titles.first(), u"📱 Scanner QR"_s);
        QCOMPARE(titles.at(10), u"💳 Rette Scolastiche"_s);
        QCOMPARE(titles.last(), u"🍽️ Servizio Mensa"_s);
        pressNext(overlay);
        QTRY_VERIFY(!testsupport::tourOverlay(page));

        CanteenBookingSheet* sheet = nullptr;
        // The sheet appears only after the hand-over delay, so the test polls for it in the
        // window.
        QTRY_VERIFY((sheet = desk.window()->findChild<CanteenBookingSheet*>()));
        QVERIFY(sheet->isTourMode());
        QCOMPARE(sheet->child().id, m_leo);
        TourOverlay* sheetTour = nullptr;
        QTRY_VERIFY((sheetTour = testsupport::tourOverlay(sheet)));
        QTRY_VERIFY(sheetTour->isFocused());
        QCOMPARE(card(sheetTour)->title(), u"📅 Selettore Data"_s);
        // The sheet's own tour cards use a 13-pixel font, unlike the dashboard's 14.
        QCOMPARE(card(sheetTour)->textLabel()->font().pixelSize(), 13);
        // The highlight is on the date selector where the sheet has come to rest, not where it started.
        auto* dayRow = sheet->findChild<QWidget*>(u"canteenDateRow"_s);
        QVERIFY(dayRow);
        // Maps the date row's top-left corner through global coordinates into the overlay. It is
        // re-evaluated on each poll, because the row moves as the sheet comes to rest.
        const auto rowInOverlay = [&] {
            return QRect(sheetTour->mapFromGlobal(dayRow->mapToGlobal(QPoint(0, 0))), dayRow->size());
        };
        QTRY_VERIFY(sheetTour->highlightRect().contains(rowInOverlay()) &&
                    sheetTour->rect().contains(sheetTour->highlightRect().center()));
        // The second step is recognised by its text. The card may be briefly missing while it is
        // replaced, so the poll compares an empty string until it returns.
        pressNext(sheetTour);
        QTRY_COMPARE(card(sheetTour) ? card(sheetTour)->text() : QString(),
                     u"Premi qui per confermare. Attenzione: scade alle 09:30!"_s);
        QTRY_VERIFY(sheetTour->isFocused());
        // Next on the sheet tour's last step ends the tour and closes the sheet itself.
        pressNext(sheetTour);
        QTRY_VERIFY(!desk.window()->findChild<CanteenBookingSheet*>());
    }
};

PIMBROOK_TEST_CLASS(ParentHomeTest)
#include "test_parent_home.moc"
