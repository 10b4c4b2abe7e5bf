/*
 * Drives a RouterFixture through go, push, pushPage, pop, refreshRoutes and start, and checks
 * which pages get built and shown, and which location the router reports. It also checks how
 * awaited pushes complete. Most tests pair a _data table with a test slot that fetches its
 * columns. Push results are awaited by small detached coroutines that write into a shared
 * PushOutcome. This lets the test body keep navigating while the await is pending and then poll
 * for completion with QTRY_VERIFY. Pages are identified through the fixture's pageName and its
 * per-name builds counters.
 */
#include "router_fixture.h"
#include "test_registry.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Shared between a test and a detached coroutine through shared_ptr, so it lives as long as
// whichever side finishes last. done is set only after value and pusherAlive are written, so once
// a test sees done it can read both.
struct PushOutcome {
    bool done = false;
    std::optional<QVariant> value;
    bool pusherAlive = false; // whether the page that pushed was still there when the await resumed
};

// Awaits a push to location and records what it completed with. The pusher is held by QPointer so
// that a page deleted during the await reads as null afterwards. The location is taken by value
// because the coroutine frame must own it across the suspension.
QCoro::Task<> pushAndRecord(Router* router, QString location, QPointer<QWidget> pusher,
                            std::shared_ptr<PushOutcome> outcome) {
    // Suspends until the pushed page closes; the result is empty when the page closed without a
    // value.
    const auto value = co_await router->push(location);
    outcome->pusherAlive = !pusher.isNull();
    outcome->value = value;
    outcome->done = true;
}

// Like pushAndRecord but for a page given by a factory rather than a route. The factory names the
// QLabel after its text, and the test then compares that name with f.pageName().
QCoro::Task<> pushPageAndRecord(Router* router, QString name, std::shared_ptr<PushOutcome> outcome) {
    const auto value = co_await router->pushPage([name] {
        auto* page = new QLabel(name);
        page->setObjectName(name);
        return page;
    });
    outcome->value = value;
    outcome->done = true;
}

// Ways a test closes a pushed page; carried through the data table as int and cast back in the
// test.
enum class Close { PopWithValue, PopWithoutValue, GoElsewhere, LeaveShell, ResetBranch, DestroyRouter };

} // namespace

// go, push and pop on the root stack and inside shells.
class RouterNavigationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row lists the stack a go must produce, from the leaf down to the root. The leaf keeps
    // the full location with its query, while each parent sits at its own path prefix. For
    // example, /items/5?sort=up gives itemPage at the full location over itemsPage at /items.
    void goBuildsParentPagesUnderTheLeaf_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("stack"); // "page@location", top first, as pop uncovers them

        QTest::newRow("single page") << u"/home"_s << QStringList{u"homePage@/home"_s};
        QTest::newRow("two levels with query")
            << u"/items/5?sort=up"_s << QStringList{u"itemPage@/items/5?sort=up"_s, u"itemsPage@/items"_s};
        QTest::newRow("three levels")
            << u"/items/5/notes"_s
            << QStringList{u"notesPage@/items/5/notes"_s, u"itemPage@/items/5"_s, u"itemsPage@/items"_s};
        // Inside a shell, the chain ends at the branch's root page aHome at /a.
        QTest::newRow("inside a shell branch")
            << u"/a/group/Sole/bulk"_s
            << QStringList{u"aBulk@/a/group/Sole/bulk"_s, u"aGroup@/a/group/Sole"_s, u"aHome@/a"_s};
    }
    // Walks the stack by popping. At each level it checks the shown page with its location and
    // visibility, and whether another pop is allowed.
    void goBuildsParentPagesUnderTheLeaf() {
        QFETCH(QString, location);
        QFETCH(QStringList, stack);

        RouterFixture f;
        f.router->push(u"/items"_s); // replaced by the go below
        f.router->go(location);
        for (qsizetype i = 0; i < stack.size(); ++i) {
            QCOMPARE(f.pageName() + u'@' + f.router->location(), stack.at(i));
            QVERIFY(f.router->currentPage()->isVisible());
            // Every page of the chain sees the whole navigation.
            QCOMPARE(f.page()->state.location, location);
            // With a stack of 3, canPop is true at i = 0 and i = 1 and false at i = 2, where the
            // loop stops popping.
            QCOMPARE(f.router->canPop(), i + 1 < stack.size());
            if (i + 1 < stack.size()) f.router->pop();
        }
    }

    // expected is what the push completes with. pusherAlive says whether the page that pushed
    // still exists when the await resumes. Rows that replace the stack, leave the shell or destroy
    // the router expect the pusher gone. A branch reset keeps it, because the pusher is the
    // branch's first page.
    void pushCompletesWhenItsPageCloses_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("close");
        QTest::addColumn<QVariant>("expected"); // invalid: completes with no value
        QTest::addColumn<bool>("pusherAlive");

        const auto add = [](const char* name, const QString& start, const QString& target, Close close,
                            const QVariant& expected, bool alive) {
            QTest::newRow(name) << start << target << int(close) << expected << alive;
        };
        add("pop with value", u"/home"_s, u"/items/3"_s, Close::PopWithValue, QVariant(true), true);
        add("pop with value in a branch", u"/a"_s, u"/a/list"_s, Close::PopWithValue, QVariant(true), true);
        // The target belongs to shell a while the start is in shell b, so the pushed entry carries
        // its own frame; popping it still completes the push.
        add("pop of a frame of another shell", u"/b"_s, u"/a/list/4"_s, Close::PopWithValue, QVariant(true),
            true);
        add("pop without value", u"/home"_s, u"/items/3"_s, Close::PopWithoutValue, QVariant(), true);
        add("go replaces the stack", u"/home"_s, u"/items/3"_s, Close::GoElsewhere, QVariant(), false);
        add("shell left by a go", u"/a"_s, u"/a/list"_s, Close::LeaveShell, QVariant(), false);
        add("frame of another shell left by a go", u"/b"_s, u"/a/list"_s, Close::LeaveShell, QVariant(),
            false);
        add("branch reset to its first page", u"/a"_s, u"/a/list"_s, Close::ResetBranch, QVariant(), true);
        add("router destroyed", u"/home"_s, u"/items/3"_s, Close::DestroyRouter, QVariant(), false);
        // A push to an unmatched location still shows a page, and that page can be popped with a
        // value.
        add("unknown location popped", u"/home"_s, u"/zzz"_s, Close::PopWithValue, QVariant(true), true);
    }
    // Starts at start and pushes target without blocking the test body. It then closes the pushed
    // page in one of several ways. Finally it checks the completed value, the pusher's survival
    // and that a surviving pusher is current and visible again.
    void pushCompletesWhenItsPageCloses() {
        QFETCH(QString, start);
        QFETCH(QString, target);
        QFETCH(int, close);
        QFETCH(QVariant, expected);
        QFETCH(bool, pusherAlive);

        RouterFixture f;
        f.router->go(start);
        QPointer<QWidget> pusher = f.router->currentPage();
        auto outcome = std::make_shared<PushOutcome>();
        // The returned task is dropped. QCoro tasks run eagerly up to their first suspension, so
        // the pushed page is already current when this returns.
        pushAndRecord(f.router.get(), target, pusher, outcome);
        QPointer<QWidget> pushed = f.router->currentPage();
        QVERIFY(pushed != pusher);
        QVERIFY(pushed->isVisible());

        switch (Close(close)) {
        case Close::PopWithValue:
            f.router->pop(true);
            break;
        case Close::PopWithoutValue:
            f.router->pop();
            break;
        case Close::GoElsewhere:
            f.router->go(u"/items"_s);
            break;
        case Close::LeaveShell:
            f.router->go(u"/home"_s);
            break;
        case Close::ResetBranch:
            f.router->currentShell()->goBranch(0, true);
            break;
        case Close::DestroyRouter:
            f.view.reset();
            f.router.reset();
            break;
        }
        // Off screen at once, deleted soon after; the awaiting side only hears of it from the event loop.
        QVERIFY(!pushed || !pushed->isVisible());
        QVERIFY(!outcome->done);
        // QTRY_VERIFY spins the event loop, which resumes the coroutine and also runs the pushed
        // page's deferred deletion, hence the null check right after.
        QTRY_VERIFY(outcome->done);
        QVERIFY(!pushed);
        // An invalid QVariant in the table stands for an empty optional; a valid one must equal
        // the completed value.
        QCOMPARE(outcome->value.has_value(), expected.isValid());
        if (expected.isValid()) QCOMPARE(*outcome->value, expected);
        QCOMPARE(outcome->pusherAlive, pusherAlive);
        if (pusherAlive) {
            QCOMPARE(f.router->currentPage(), pusher.data());
            QVERIFY(pusher->isVisible());
        }
    }

    // branch is -1 where no shell is shown, and then the check is skipped. The rows cover a
    // top-level path pushed over a shell, and a shell path pushed from the same shell, from
    // another shell and from a top-level page. One row pushes an unmatched path.
    void pushLandsByWhereThePathBelongs_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("frame"); // "same", "none", or the objectName of a new frame
        QTest::addColumn<int>("branch");    // current branch while the pushed page shows

        QTest::newRow("top-level path over a shell")
            << u"/a_settings"_s << u"/home"_s << u"homePage"_s << u"none"_s << -1;
        QTest::newRow("child of a top-level route, without its parents")
            << u"/home"_s << u"/items/5/notes"_s << u"notesPage"_s << u"none"_s << -1;
        QTest::newRow("same branch") << u"/a"_s << u"/a/list/2"_s << u"aEntry"_s << u"same"_s << 0;
        // Pushing /a/list from the settings branch shows aList while branch 1 stays current,
        // instead of switching to branch 0.
        QTest::newRow("other branch of the shown shell stays on the current branch")
            << u"/a_settings"_s << u"/a/list"_s << u"aList"_s << u"same"_s << 1;
        QTest::newRow("path declared in the current branch")
            << u"/a_settings"_s << u"/a/calendar"_s << u"aCalendar"_s << u"same"_s << 1;
        QTest::newRow("other shell gets a frame of its own")
            << u"/b_settings"_s << u"/a/list"_s << u"aList"_s << u"frameA"_s << 0;
        // /b/messages pushed from /home builds frameB and bMessages, two builds in all.
        QTest::newRow("same shell under a top-level page gets a new frame")
            << u"/home"_s << u"/b/messages"_s << u"bMessages"_s << u"frameB"_s << 0;
        QTest::newRow("unknown path") << u"/a"_s << u"/a/nothing"_s << u"notFoundPage"_s << u"none"_s << -1;
    }
    void pushLandsByWhereThePathBelongs() {
        QFETCH(QString, start);
        QFETCH(QString, target);
        QFETCH(QString, page);
        QFETCH(QString, frame);
        QFETCH(int, branch);

        RouterFixture f;
        f.router->go(start);
        QPointer<QWidget> startPage = f.router->currentPage();
        QPointer<TestFrame> startFrame = f.frame();
        // Build counts are copied before the push, so the test counts only what the push itself
        // builds.
        const auto startBuilds = f.builds;

        f.router->push(target, QVariant(u"extra"_s));
        QCOMPARE(f.pageName(), page);
        QCOMPARE(f.router->location(), target);
        QVERIFY(f.router->currentPage()->isVisible());
        QVERIFY(!startPage->isVisible());
        // The not-found page is checked neither for extra nor for a build count.
        if (page != u"notFoundPage") {
            QCOMPARE(f.page()->state.extra, QVariant(u"extra"_s));
            QCOMPARE(f.builds.value(page), startBuilds.value(page) + 1);
        }
        // Only the matched page is built, never its parents.
        int built = 0;
        for (const auto& count : std::as_const(f.builds))
            built += count;
        int before = 0;
        for (const auto& count : startBuilds)
            before += count;
        // Expected new builds: 0 for the not-found page, 1 for the page alone, and 2 when a new
        // frame is built too. For example, /a/list from /b_settings builds frameA and aList.
        QCOMPARE(built - before,
                 page == u"notFoundPage" ? 0 : (frame == u"same" || frame == u"none" ? 1 : 2));

        if (frame == u"none") {
            QVERIFY(!f.router->currentShell());
        } else if (frame == u"same") {
            QCOMPARE(f.frame(), startFrame.data());
        } else {
            QVERIFY(f.frame() && f.frame() != startFrame);
            QCOMPARE(f.frame()->objectName(), frame);
        }
        if (branch >= 0) QCOMPARE(f.router->currentShell()->currentIndex(), branch);

        // A single pop undoes the push, even one that brought a new frame. The start page,
        // location and frame come back, and nothing more can be popped.
        QVERIFY(f.router->canPop());
        f.router->pop();
        QCOMPARE(f.router->currentPage(), startPage.data());
        QCOMPARE(f.router->location(), start);
        QCOMPARE(f.frame(), startFrame.data());
        QVERIFY(startPage->isVisible());
        QCOMPARE(f.router->canPop(), false);
    }

    void pushedPageWithoutRouteStaysAtTheLocationBeneath_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("pop"); // else a go elsewhere closes it
        // insideShell says whether a shell is current while the route-less page shows, which
        // depends only on the start location.
        QTest::addColumn<bool>("insideShell");

        QTest::newRow("root stack, popped") << u"/items/3"_s << true << false;
        QTest::newRow("branch stack, popped") << u"/a/list"_s << true << true;
        QTest::newRow("branch stack, shell left") << u"/a/list"_s << false << true;
    }
    // A page given to pushPage has no route. The location stays that of the page beneath and no
    // locationChanged is emitted, yet the page can be popped with a value like a routed page.
    void pushedPageWithoutRouteStaysAtTheLocationBeneath() {
        QFETCH(QString, start);
        QFETCH(bool, pop);
        QFETCH(bool, insideShell);

        RouterFixture f;
        f.router->go(start);
        QPointer<QWidget> beneath = f.router->currentPage();
        QSignalSpy moves(f.router.get(), &Router::locationChanged);
        auto outcome = std::make_shared<PushOutcome>();
        pushPageAndRecord(f.router.get(), u"plain"_s, outcome);

        QCOMPARE(f.pageName(), u"plain"_s);
        QVERIFY(f.router->currentPage()->isVisible());
        QCOMPARE(f.router->location(), start);
        QCOMPARE(moves.count(), 0);
        QCOMPARE(f.router->currentShell() != nullptr, insideShell);
        QVERIFY(f.router->canPop());

        if (pop)
            f.router->pop(u"done"_s);
        else
            f.router->go(u"/home"_s);
        QTRY_VERIFY(outcome->done);
        // Closing by a go completes the await with no value; a pop with "done" completes it with
        // that string.
        QCOMPARE(outcome->value.has_value(), pop);
        if (pop) {
            QCOMPARE(outcome->value->toString(), u"done"_s);
            QCOMPARE(f.router->currentPage(), beneath.data());
        } else {
            QCOMPARE(f.pageName(), u"homePage"_s);
        }
    }

    // A go to an unmatched location replaces the whole stack, shell included, with a single
    // not-found page. Its button goes to the router's initial location.
    void notFoundPageLeadsBackToTheStart() {
        RouterFixture f;
        QSignalSpy changes(f.router.get(), &Router::locationChanged);
        f.router->go(u"/a/list/3"_s);
        f.router->go(u"/missing/page?x=1"_s);
        QCOMPARE(f.pageName(), u"notFoundPage"_s);
        QVERIFY(!f.router->currentShell());
        QVERIFY(!f.router->canPop());

        auto* page = f.router->currentPage();
        QCOMPARE(page->findChild<QLabel*>(u"notFoundTitleLabel"_s)->text(), u"Pagina non trovata"_s);
        QCOMPARE(page->findChild<QLabel*>(u"notFoundLocationLabel"_s)->text(), u"/missing/page?x=1"_s);
        auto* button = page->findChild<QPushButton*>(u"notFoundHomeButton"_s);
        QCOMPARE(button->text(), u"Torna all'inizio"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.pageName(), u"homePage"_s);
        QCOMPARE(f.router->location(), u"/home"_s);
        QCOMPARE(f.router->initialLocation(), u"/home"_s);

        // Three emissions: the shell path, then the unmatched location with its query kept, then
        // /home after the click.
        QCOMPARE(changes.size(), 3);
        QCOMPARE(changes.at(0).at(0).toString(), u"/a/list/3"_s);
        QCOMPARE(changes.at(1).at(0).toString(), u"/missing/page?x=1"_s);
        QCOMPARE(changes.at(2).at(0).toString(), u"/home"_s);
    }

    // refreshRoutes rebuilds nothing: pages with an update hook get fresh state, and others stay
    // untouched. A go to the identical location, query included, also reuses the live page, while
    // a different query builds a new one.
    void refreshHandsLivePagesNewStateWithoutRebuilding() {
        RouterFixture f;
        f.router->go(u"/live/x?v=1"_s);
        QPointer<TestPage> live = f.page();
        QCOMPARE(live->text(), u"first"_s);
        f.router->push(u"/items/1"_s);
        QPointer<QWidget> other = f.router->currentPage();

        // Only the refresh below makes the live page show the new liveValue.
        f.liveValue = u"second"_s;
        f.router->refreshRoutes();
        QCOMPARE(live->text(), u"second"_s);
        // updates counts calls of the update hook: one after the refresh, two after the repeated
        // go.
        QCOMPARE(live->updates, 1);
        QCOMPARE(live->state.pathParameter(u"name"_s), u"x"_s);
        QCOMPARE(f.router->currentPage(), other.data()); // a page without an update hook is left alone
        QCOMPARE(f.builds.value(u"livePage"_s), 1);

        // A go that keeps the page hands it the new navigation's state.
        f.router->go(u"/live/x?v=1"_s, 7);
        QCOMPARE(f.page(), live.data());
        QCOMPARE(live->updates, 2);
        QCOMPARE(live->state.extra, QVariant(7));
        // Another query is another page.
        f.router->go(u"/live/x?v=2"_s);
        QVERIFY(f.page() != live);
        // livePage has been built twice: by the first go and by this one.
        QCOMPARE(f.builds.value(u"livePage"_s), 2);
    }

    // /bounce builds a page that navigates from inside its builder. That navigation runs only once
    // the event loop turns, so bouncePage shows first and homePage later, with one locationChanged
    // for each.
    void navigationFromABuilderRunsAfterIt() {
        RouterFixture f;
        QSignalSpy changes(f.router.get(), &Router::locationChanged);
        f.router->go(u"/bounce"_s);
        QCOMPARE(f.pageName(), u"bouncePage"_s);
        QTRY_COMPARE(f.pageName(), u"homePage"_s);
        QCOMPARE(changes.size(), 2);
    }

    // homePage is shown before the go. start() afterwards leaves itemsPage in place, and homePage
    // is built only once.
    void startsAtTheInitialLocationOnce() {
        RouterFixture f(false);
        QCOMPARE(f.pageName(), u"homePage"_s);
        f.router->go(u"/items"_s);
        f.router->start();
        QCOMPARE(f.pageName(), u"itemsPage"_s);
        QCOMPARE(f.builds.value(u"homePage"_s), 1);
    }
};

PIMBROOK_TEST_CLASS(RouterNavigationTest)
#include "test_router_navigation.moc"
