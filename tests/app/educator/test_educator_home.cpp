// The educator's home against the in-process server: who is greeted, which classes are offered, where the
// tiles and cards lead, the unread dot, and the tour that runs from the home through the first class to
// its first child.

#include "desktop_screens.h"
#include "educator_fixture.h"
#include "recording_speech_engine.h"
#include "refusing_front.h"
#include "router/router_view.h"
#include "routes/app_router.h"
#include "routes/class_page_host.h"
#include "screens/educator/child_profile_screen.h"
#include "screens/educator/class_detail_screen.h"
#include "screens/educator/educator_dashboard.h"
#include "screens/educator/educator_home_cards.h"
#include "server_test.h"
#include "services/platform/app_paths.h"
#include "services/platform/credential_store.h"
#include "services/platform/local_storage_service.h"
#include "services/providers/people_providers.h"
#include "test_registry.h"
#include "tour_lookup.h"
#include "widgets/async_body.h"
#include "widgets/collapsing_header.h"
#include "widgets/premium_card.h"
#include "widgets/tour_overlay.h"
#include "widgets/tour_step_card.h"
#include "widgets/tutorial_session.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace educatortest;

namespace {

// The application's own route table over the desk's container, shown in a window.
struct AppWindow {
    // The router is built by appRouter over the harness container, and the view is constructed
    // from it, so the view depends on the router for as long as it exists.
    std::unique_ptr<Router> router;
    std::unique_ptr<RouterView> view;
    // Builds the route table starting at the given location, puts a RouterView over it, sizes it
    // to a narrow 420 by 860 window and shows it, so pages get real geometry and visibility before
    // the tests inspect them.
    AppWindow(state::ProviderContainer& container, const QString& start) {
        router = appRouter(container, start);
        view = std::make_unique<RouterView>(*router);
        view->resize(420, 860);
        view->show();
    }
    // The view is reset before the router because it was built over the router. Flushing the
    // posted deferred deletes afterwards removes the pages scheduled with deleteLater before the
    // next test looks for widgets.
    ~AppWindow() {
        view.reset();
        router.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Whatever page the router shows now. Tests qobject_cast it to the screen they expect and
    // treat a null cast as a failure.
    QWidget* page() const { return router->currentPage(); }
};

// Wraps testsupport::tourOverlay. Tests read a null result as "no tour is running on this page",
// which is how the end of each tour stage is detected.
TourOverlay* overlayIn(QWidget* page) {
    return testsupport::tourOverlay(page);
}

// Title of the overlay's current step card. It is empty when there is no overlay or when the card
// is not a TourStepCard, so a comparison fails instead of dereferencing null.
QString cardTitle(TourOverlay* overlay) {
    auto* card = overlay ? qobject_cast<TourStepCard*>(overlay->card()) : nullptr;
    return card ? card->title() : QString();
}

// Clicks the overlay's child button named tourNextButton. Callers reach it only after waiting for
// the overlay to be focused on the expected step.
void pressNext(TourOverlay* overlay) {
    QTest::mouseClick(overlay->findChild<QPushButton*>(u"tourNextButton"_s), Qt::LeftButton);
}

} // namespace

// Runs against the in-process server that ServerTest starts. The educator and the class links are
// seeded once in initTestCase and shared by every test function, while the speech engine is
// renewed per test.
class EducatorHomeTest : public testsupport::ServerTest {
    Q_OBJECT

    testsupport::SeededUser m_marco;
    // Replaced in init() before each test, so the spoken() counts in the tour test start from
    // zero.
    std::shared_ptr<RecordingSpeechEngine> m_speech;
    // Holds the preferences file handed to LocalStorageService. It lives as long as the test
    // object, so the file stays valid for every test, including the one that checks
    // lastCheckedChats.
    QTemporaryDir m_preferences;

    // Shows the dashboard in the harness and waits until its async body leaves the loading state,
    // so callers see either data or error. The QTRY check sits in a void lambda because on failure
    // it returns from the enclosing function, which a pointer-returning helper could not do.
    EducatorDashboard* home(testsupport::ScreenHarness& desk) {
        auto* page = desk.show<EducatorDashboard>();
        [&] { QTRY_VERIFY(page->body()->state() != AsyncBody::State::loading); }();
        return page;
    }

private Q_SLOTS:
    // startServer must come first so that m_server and m_school exist. The educator is created
    // with gender M, which drives the masculine greeting checked later, and is linked to class B
    // before class A, so the home cannot rely on seeding order. Local storage is initialised and
    // awaited with a file in the temporary directory and an in-memory credential store.
    void initTestCase() {
        startServer();
        m_marco = m_server->createUser(
            m_school->schoolId, u"EDUCATOR"_s, u"marco@girasoli.it"_s, u"password123"_s, true,
            {{u"first_name"_s, u"Marco"_s}, {u"last_name"_s, u"Neri"_s}, {u"gender"_s, u"M"_s}});
        m_server->seed(u"educator_classes"_s,
                       QJsonArray{testsupport::FixtureSchool::link(m_marco.id, m_school->classB),
                                  testsupport::FixtureSchool::link(m_marco.id, m_school->classA)});
        QVERIFY(m_preferences.isValid());
        testsupport::await(LocalStorageService::init(m_preferences.filePath(u"prefs.ini"_s),
                                                     std::make_shared<MemoryCredentialStore>()));
    }
    // A fresh recording engine is installed on TutorialSession for each test, so sentences from
    // one tour cannot add to another test's counts.
    void init() {
        m_speech = std::make_shared<RecordingSpeechEngine>();
        TutorialSession::setSpeechEngine(m_speech);
    }

    // Only the exact upper-case "M" gets the masculine form. Lower-case "m", any other value, an
    // empty string and an absent value all fall to the feminine form.
    void greetingFollowsTheGender_data() {
        QTest::addColumn<std::optional<QString>>("gender");
        QTest::addColumn<QString>("greeting");
        QTest::newRow("M") << std::optional<QString>(u"M"_s) << u"Bentornato,"_s;
        QTest::newRow("F") << std::optional<QString>(u"F"_s) << u"Bentornata,"_s;
        QTest::newRow("Altro") << std::optional<QString>(u"Altro"_s) << u"Bentornata,"_s;
        QTest::newRow("lower-case m") << std::optional<QString>(u"m"_s) << u"Bentornata,"_s;
        QTest::newRow("empty") << std::optional<QString>(QString()) << u"Bentornata,"_s;
        QTest::newRow("none") << std::optional<QString>() << u"Bentornata,"_s;
    }
    // Calls the static greeting directly, so no page or server is involved.
    void greetingFollowsTheGender() {
        QFETCH(std::optional<QString>, gender);
        QFETCH(QString, greeting);
        QCOMPARE(EducatorDashboard::greeting(gender), greeting);
    }

    // The seeded educator is male, so the overline is the masculine form and the title is the full
    // name built from the first and last name fields.
    void homeGreetsAndListsTheClasses() {
        testsupport::ScreenHarness desk(*m_server, m_marco);
        auto* page = home(desk);
        QCOMPARE(page->body()->state(), AsyncBody::State::data);
        auto* header = page->findChild<CollapsingHeader*>();
        QVERIFY(header);
        QCOMPARE(texts(header, u"headerOverlineLabel"_s), QStringList{u"Bentornato,"_s});
        QCOMPARE(header->title(), u"Marco Neri"_s);
        // The educator's own classes only (not the other school's nor another educator's).
        QCOMPARE(testsupport::sorted(texts(page, u"classNameLabel"_s)),
                 (QStringList{u"Sezione A"_s, u"Sezione B"_s}));
        // Titles are collected in findChildren order, so the comparison also pins the order in
        // which the six tiles are created.
        QStringList tiles;
        for (auto* tile : page->findChildren<EducatorToolTile*>())
            tiles.append(tile->title());
        QCOMPARE(tiles, (QStringList{u"Scanner QR"_s, u"Il Mio Registro"_s, u"Comunicazioni"_s,
                                     u"Documenti"_s, u"Calendario"_s, u"Richieste Appuntamenti"_s}));
        // The action name is passed as the failure message, so a failure tells which toolbar
        // button is missing.
        for (const QString& action : {u"Tutorial"_s, u"Feedback"_s, u"Esci"_s})
            QVERIFY2(named<QToolButton>(page, action), qPrintable(action));
    }

    // One failed refresh of the educators list shows the error; the next good refreshes bring the whole
    // home back (tiles and classes), not the error's or a loading view passed off as the home.
    void homeComesBackAfterAFailedRefresh() {
        // Shared with the front's predicate, so flipping it changes which requests are refused
        // without rebuilding the client.
        auto refuse = std::make_shared<bool>(false);
        // Refuses only GET requests whose path ends with /educator_classes, and only while the
        // flag is set. Every other request still reaches the server.
        testsupport::RefusingFront front(*m_server, [refuse](const server::HttpExchange& e) {
            return *refuse && e.method == "GET" && e.path.endsWith(u"/educator_classes"_s);
        });
        // The harness is built on the front's client, so all of the page's requests pass through
        // the predicate above.
        testsupport::ScreenHarness desk(front.client(m_marco));
        auto* page = home(desk);
        QCOMPARE(page->body()->state(), AsyncBody::State::data);
        QCOMPARE(page->findChildren<EducatorToolTile*>().size(), 6);

        *refuse = true;
        // Invalidating the provider forces a reload, and that reload now hits the refused
        // endpoint.
        desk.container().invalidate(supabaseEducatorsProvider);
        QTRY_COMPARE(page->body()->state(), AsyncBody::State::error);
        QVERIFY(page->body()->errorText().startsWith(u"Errore di caricamento: "_s));
        // The error view replaces the whole home, so no tool tile is left behind.
        QVERIFY(page->findChildren<EducatorToolTile*>().isEmpty());

        *refuse = false;
        // Two good refreshes in a row. The second one checks recovery from a page that was already
        // showing data, not only from the error state.
        for (int refresh = 0; refresh < 2; ++refresh) {
            desk.container().invalidate(supabaseEducatorsProvider);
            QTRY_COMPARE(page->body()->state(), AsyncBody::State::data);
            // Waits for the provider itself to stop loading, then waits briefly so that a late
            // loading or error view replacing the home would fail the counts below.
            QTRY_VERIFY(!desk.container().read(supabaseEducatorsProvider).isLoading());
            QTest::qWait(20);
            QCOMPARE(page->findChildren<EducatorToolTile*>().size(), 6);
            QCOMPARE(testsupport::sorted(texts(page, u"classNameLabel"_s)),
                     (QStringList{u"Sezione A"_s, u"Sezione B"_s}));
            // The header must be visible again and not left hidden by the error view.
            QVERIFY(!page->findChild<CollapsingHeader*>()->isHidden());
        }
    }

    // Maximised on a laptop or a full HD screen, the home shows the educator's classes without scrolling.
    void classesFitADesktopScreen_data() {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    // The window is sized to the room that pageRoomOn gives for the screen. The page must then
    // take the full screen width, for example 1366 on the smaller row.
    void classesFitADesktopScreen() {
        QFETCH(QSize, screen);
        testsupport::ScreenHarness desk(*m_server, m_marco);
        auto* page = home(desk);
        desk.window()->resize(testsupport::pageRoomOn(screen));
        QCOMPARE(page->body()->state(), AsyncBody::State::data);
        QTRY_COMPARE(page->width(), screen.width());
        // The scroll area may be a child of the body's view or the view itself, so both are tried.
        auto* scroll = page->body()->view()->findChild<QScrollArea*>();
        if (!scroll) scroll = qobject_cast<QScrollArea*>(page->body()->view());
        QVERIFY(scroll);
        // With the scroll position at zero, anything found inside the viewport is visible without
        // scrolling.
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        // A wide page puts its sections side by side once its layout has settled at the new width.
        const auto inView = [&](const QString& name) {
            // The viewport rectangle is taken in its own coordinates. The widget's rectangle is
            // mapped into the same coordinates and must be fully contained, not merely overlap. A
            // missing widget counts as not in view.
            const QRect viewport(QPoint(), scroll->viewport()->size());
            auto* widget = page->findChild<QWidget*>(name);
            return widget &&
                   viewport.contains(QRect(widget->mapTo(scroll->viewport(), QPoint()), widget->size()));
        };
        // QTRY is needed because the side-by-side layout only settles after the resize has been
        // processed.
        QTRY_VERIFY(inView(u"classesHeading"_s));
        QTRY_VERIFY2(inView(u"classCard"_s), "the first class card");
    }

    // The idle educator has no class links, so the page shows the no-classes label. The admin is
    // not among the educators, so the page shows the not-found label and keeps the area's page
    // title.
    void pagesWithoutAHome_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("educator without classes")
            << u"idle"_s << u"noClassesLabel"_s << u"Nessuna classe assegnata."_s;
        QTest::newRow("not among the educators")
            << u"admin"_s << u"educatorNotFoundLabel"_s << u"Profilo educatore non trovato."_s;
    }
    void pagesWithoutAHome() {
        QFETCH(QString, who);
        QFETCH(QString, label);
        QFETCH(QString, text);
        // The row's who column picks the seeded user whose session drives the page.
        testsupport::ScreenHarness desk(*m_server,
                                        who == u"idle"_s ? m_school->idleEducator : m_school->admin);
        auto* page = home(desk);
        QCOMPARE(texts(page, label), QStringList{text});
        if (who == u"admin"_s) QCOMPARE(texts(page, u"pageTitleLabel"_s), QStringList{u"Area Educatore"_s});
    }

    void tilesAndCardsOpenTheirPages_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("location");
        QTest::newRow("scanner") << u"Scanner QR"_s << u"/educator/scanner"_s;
        QTest::newRow("own log") << u"Il Mio Registro"_s << u"/educator/my_attendance"_s;
        QTest::newRow("board") << u"Comunicazioni"_s << u"/educator/communications"_s;
        QTest::newRow("documents") << u"Documenti"_s << u"/educator/documents"_s;
        QTest::newRow("calendar") << u"Calendario"_s << u"/educator/calendar"_s;
        QTest::newRow("meetings") << u"Richieste Appuntamenti"_s << u"/educator/appointments"_s;
        QTest::newRow("chats") << u"Chat e Messaggi"_s << u"/educator/chats"_s;
        QTest::newRow("class") << u"Sezione A"_s << AppPaths::educatorClass(u"Sezione A"_s);
    }
    void tilesAndCardsOpenTheirPages() {
        QFETCH(QString, control);
        QFETCH(QString, location);
        testsupport::ScreenHarness desk(*m_server, m_marco);
        // Only /educator builds a real screen. The list names the paths the controls may lead to,
        // including the pattern that a class name fills.
        desk.open(
            {{u"/educator"_s, [](const ScreenContext& c) -> QWidget* { return new EducatorDashboard(c); }}},
            u"/educator"_s,
            {u"/educator/scanner"_s, u"/educator/my_attendance"_s, u"/educator/communications"_s,
             u"/educator/documents"_s, u"/educator/calendar"_s, u"/educator/appointments"_s,
             u"/educator/chats"_s, u"/educator/class/:className"_s});
        auto* page = desk.page<EducatorDashboard>();
        // Controls appear only after the data has loaded, so the test waits for the named one
        // before touching it.
        QTRY_VERIFY(named(page, control));
        // The clock is pinned before the click so that the timestamp written by the chats card can
        // be compared exactly.
        Clock::setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 15, 30)));
        QWidget* target = named(page, control);
        // Premium cards are driven through their clicked signal. Tiles and other controls get a
        // real mouse click.
        if (auto* card = qobject_cast<PremiumCard*>(target))
            Q_EMIT card->clicked();
        else
            QTest::mouseClick(target, Qt::LeftButton);
        QTRY_COMPARE(desk.location(), location);
        // Only the chats card records lastCheckedChats. The stored value is the pinned instant in
        // ISO form with milliseconds.
        if (control == u"Chat e Messaggi"_s)
            QCOMPARE(LocalStorageService::value(Preferences::lastCheckedChats), u"2025-03-05T10:15:30.000"_s);
    }

    // Signing out must both clear the client's session and move to the login route.
    void exitSignsOutThenShowsTheLogin() {
        testsupport::ScreenHarness desk(*m_server, m_marco);
        desk.open(
            {{u"/educator"_s, [](const ScreenContext& c) -> QWidget* { return new EducatorDashboard(c); }}},
            u"/educator"_s, {u"/login"_s});
        auto* page = desk.page<EducatorDashboard>();
        QTRY_VERIFY(named<QToolButton>(page, u"Esci"_s));
        QTest::mouseClick(named<QToolButton>(page, u"Esci"_s), Qt::LeftButton);
        QTRY_COMPARE(desk.location(), u"/login"_s);
        QVERIFY(!desk.client().auth().currentSession());
    }

    // The dot is derived from the chat data on the server. A global message from the admin with an
    // empty read_by list turns it on. The same message with the educator's id in read_by turns it
    // off. QTRY is used because the counters update asynchronously.
    void unreadDotFollowsTheChatCounters() {
        testsupport::ScreenHarness desk(*m_server, m_marco);
        auto* page = home(desk);
        auto* chat = page->findChild<EducatorChatCard*>();
        QVERIFY(chat);
        QVERIFY(!chat->hasUnreadDot());
        m_server->seed(u"chat_messages"_s,
                       QJsonArray{QJsonObject{{u"id"_s, u"msg_unread"_s},
                                              {u"school_id"_s, m_school->schoolId},
                                              {u"sender_id"_s, m_school->admin.id},
                                              {u"content"_s, u"Domani uscita anticipata"_s},
                                              {u"scope"_s, u"GLOBAL"_s},
                                              {u"read_by"_s, QJsonArray{}}}});
        QTRY_VERIFY(chat->hasUnreadDot());
        // Said with the card, as drawn on it.
        QVERIFY(chat->accessibleDescription().endsWith(u", Messaggi non letti"_s));
        // The same message id again, now marked as read by the educator.
        m_server->seed(u"chat_messages"_s,
                       QJsonArray{QJsonObject{{u"id"_s, u"msg_unread"_s},
                                              {u"school_id"_s, m_school->schoolId},
                                              {u"sender_id"_s, m_school->admin.id},
                                              {u"content"_s, u"Domani uscita anticipata"_s},
                                              {u"scope"_s, u"GLOBAL"_s},
                                              {u"read_by"_s, QJsonArray{m_marco.id}}}});
        QTRY_VERIFY(!chat->hasUnreadDot());
        QVERIFY(!chat->accessibleDescription().contains(u"non letti"_s));
    }

    // Home (8 steps) → first class (1 step, pushed with the tour request) → first child, pushed the same way.
    void tourRunsFromTheHomeToTheFirstChild() {
        // Gives class B a child named Bea, so whichever class comes first has a first child. For
        // class A the fixture's anna is expected instead.
        m_server->seed(u"children"_s,
                       QJsonArray{childRow(u"child_bea"_s, m_school->schoolId, m_school->parent.id,
                                           m_school->classB, u"Bea"_s, u"Verdi"_s)});
        testsupport::ScreenHarness desk(*m_server, m_marco);
        // Uses the application's own route table, so the hand-offs between home, class and child
        // go through real navigation.
        AppWindow app(desk.container(), u"/educator"_s);
        auto* home = qobject_cast<EducatorDashboard*>(app.page());
        QVERIFY(home);
        QTRY_VERIFY(named<QToolButton>(home, u"Tutorial"_s));
        // The first class label is the class the tour is expected to open. value(0) yields an
        // empty string when there is none, which the next check rejects.
        const QString firstClass = texts(home, u"classNameLabel"_s).value(0);
        QVERIFY(!firstClass.isEmpty());
        QTest::mouseClick(named<QToolButton>(home, u"Tutorial"_s), Qt::LeftButton);

        const QStringList homeCards{u"📷 Scanner Presenze"_s, u"🕒 Il Mio Registro"_s,
                                    u"📢 Bacheca Avvisi"_s,   u"📁 Documenti"_s,
                                    u"📅 Calendario"_s,       u"🤝 Richieste Appuntamenti"_s,
                                    u"💬 Chat e Messaggi"_s,  u"🏫 Gestione Classi"_s};
        // For each of the 8 home steps, the test waits for the overlay to be focused on that step,
        // checks its title, expects exactly one spoken sentence per step (step 0 gives a count of
        // 1), then presses next.
        for (int step = 0; step < homeCards.size(); ++step) {
            QTRY_VERIFY(overlayIn(home) && overlayIn(home)->isFocused() &&
                        overlayIn(home)->currentIndex() == step);
            QCOMPARE(cardTitle(overlayIn(home)), homeCards.at(step));
            QTRY_COMPARE(m_speech->spoken().size(), step + 1);
            pressNext(overlayIn(home));
        }
        // After the last home step the overlay closes and the router moves to the first class's
        // page.
        QTRY_VERIFY(!overlayIn(home));
        QTRY_COMPARE(app.router->location(), AppPaths::educatorClass(firstClass));

        // The class route shows a ClassPageHost whose inner ClassDetailScreen may appear only
        // after loading, hence the wait.
        auto* host = qobject_cast<ClassPageHost*>(app.page());
        QVERIFY(host);
        QTRY_VERIFY(qobject_cast<ClassDetailScreen*>(host->page()));
        auto* classPage = qobject_cast<ClassDetailScreen*>(host->page());
        // autoStartTutorial shows that the page was pushed together with the tour request.
        QVERIFY(classPage->autoStartTutorial());
        QTRY_VERIFY(overlayIn(classPage) && overlayIn(classPage)->isFocused());
        QCOMPARE(cardTitle(overlayIn(classPage)), u"👦 Profilo Alunno"_s);
        // 8 home sentences plus the single class step gives 9.
        QTRY_COMPARE(m_speech->spoken().size(), homeCards.size() + 1);
        pressNext(overlayIn(classPage));
        // Class B's first child is the one seeded above. Otherwise the fixture's child in class A
        // is expected.
        const QString firstChild = firstClass == u"Sezione B"_s ? u"child_bea"_s : m_school->anna;
        QTRY_COMPARE(app.router->location(), AppPaths::educatorChild(firstChild));
        auto* child = qobject_cast<ChildProfileScreen*>(app.page());
        QVERIFY(child);
        QVERIFY(child->autoStartTutorial());

        // The child's page carries the tour to its end, which the completion sentence closes.
        const QStringList childCards{u"⚡ Azioni Rapide"_s, u"🎨 Foto e Attività"_s, u"📅 Diario di Bordo"_s,
                                     u"🎒 Armadietto"_s};
        // The speech count is 8 home sentences, 1 class sentence and step + 1 child sentences, so
        // step 0 expects 10 and step 3 expects 13.
        for (int step = 0; step < childCards.size(); ++step) {
            QTRY_VERIFY(overlayIn(child) && overlayIn(child)->isFocused() &&
                        overlayIn(child)->currentIndex() == step);
            QCOMPARE(cardTitle(overlayIn(child)), childCards.at(step));
            QTRY_COMPARE(m_speech->spoken().size(), homeCards.size() + 2 + step);
            pressNext(overlayIn(child));
        }
        // After the last child step the overlay closes, the completion sentence is the last one
        // spoken, and the location stays on the child.
        QTRY_VERIFY(!overlayIn(child));
        QTRY_COMPARE(m_speech->spoken().last(), TutorialSession::completionSentence);
        QCOMPARE(app.router->location(), AppPaths::educatorChild(firstChild));

        // 14 = 8 home + 1 class + 4 child + 1 completion. Index 7 is the last home step, 8 is the
        // class step and 9 is the first child step.
        const QStringList spoken = m_speech->spoken();
        QCOMPARE(spoken.size(), 14);
        QVERIFY(spoken.first().startsWith(u"Benvenuto nell'area Educatore."_s));
        QVERIFY(spoken.at(7).startsWith(u"Infine, scorrendo verso il basso"_s));
        QVERIFY(spoken.at(8).startsWith(u"Entrando nella classe, vedi la lista degli alunni."_s));
        QVERIFY(spoken.at(9).startsWith(u"Ecco il profilo individuale!"_s));
        QCOMPARE(spoken.count(TutorialSession::completionSentence), 1);
    }
};

PIMBROOK_TEST_CLASS(EducatorHomeTest)
#include "test_educator_home.moc"
