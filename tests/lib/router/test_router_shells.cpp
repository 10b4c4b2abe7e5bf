/*
 * Checks stateful shells through RouterFixture. A shell's frame hosts one stack per branch. A
 * branch is built on its first visit and keeps its stack across switches. A reset returns the
 * shown branch to its first page. Leaving the shell or moving to another shell discards the frame.
 * Tests watch currentIndexChanged and locationChanged with QSignalSpy and count builds per page
 * name.
 */
#include "router_fixture.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

// Stateful shells: lazily created branches that keep their stacks, and the frame's lifetime.
class RouterShellTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void branchesAreCreatedOnFirstVisitAndKeepTheirStacks() {
        RouterFixture f;
        f.router->go(u"/a"_s);
        auto* shell = f.router->currentShell();
        QPointer<TestFrame> frame = f.frame();
        QCOMPARE(frame->indexAtBuild, 0);
        QCOMPARE(shell->branchCount(), 2);
        QCOMPARE(shell->initialLocation(1), u"/a_settings"_s);
        QVERIFY(shell->isBranchCreated(0));
        QVERIFY(!shell->isBranchCreated(1));
        // The second branch's first page is not built until that branch is visited.
        QCOMPARE(f.builds.value(u"aSettings"_s), 0);
        QVERIFY(frame->isAncestorOf(f.router->currentPage()));

        QSignalSpy switches(shell, &NavigationShell::currentIndexChanged);
        QSignalSpy changes(f.router.get(), &Router::locationChanged);
        f.router->push(u"/a/list"_s);
        QPointer<QWidget> list = f.router->currentPage();

        // The first visit creates branch 1 at its initial location, with a stack of its own
        // holding a single page.
        shell->goBranch(1);
        QVERIFY(shell->isBranchCreated(1));
        QCOMPARE(f.pageName(), u"aSettings"_s);
        QCOMPARE(f.router->location(), u"/a_settings"_s);
        QVERIFY(!f.router->canPop());
        QVERIFY(!list->isVisible());
        f.router->push(u"/a_settings/profile"_s);
        QPointer<QWidget> profile = f.router->currentPage();

        // Switching back shows the same list object that was left, not a rebuilt one.
        shell->goBranch(0);
        QCOMPARE(f.router->currentPage(), list.data());
        QVERIFY(list->isVisible());
        QVERIFY(!profile->isVisible());
        shell->goBranch(1);
        QCOMPARE(f.router->currentPage(), profile.data());

        // Choosing the shown branch again as a reset closes what was pushed on it.
        shell->goBranch(1, true);
        QCOMPARE(f.pageName(), u"aSettings"_s);
        QTRY_VERIFY(!profile);
        QCOMPARE(f.builds.value(u"aSettings"_s), 1);

        // A go into another branch of the same shell keeps the frame and the other stacks,
        // and the pages it shares with what was there.
        QPointer<QWidget> home = list->parentWidget()->findChild<QWidget*>(u"aHome"_s);
        // The go keeps the frame, and the pops below show that aEntry sits over the same list and
        // aHome pages as before.
        f.router->go(u"/a/list/9"_s);
        QCOMPARE(f.pageName(), u"aEntry"_s);
        QCOMPARE(f.frame(), frame.data());
        QCOMPARE(shell->currentIndex(), 0);
        f.router->pop();
        QCOMPARE(f.router->currentPage(), list.data());
        f.router->pop();
        QCOMPARE(f.router->currentPage(), home.data());
        shell->goBranch(1);
        QCOMPARE(f.pageName(), u"aSettings"_s);
        // Across all these moves the frame and aHome were each built only once.
        QCOMPARE(f.builds.value(u"frameA"_s), 1);
        QCOMPARE(f.builds.value(u"aHome"_s), 1);

        // Five switches: to 1, to 0, to 1, to 0 by the go into /a/list/9, and to 1 at the end. The
        // reset of the shown branch emits none.
        QCOMPARE(switches.size(), 5);
        QList<int> indexes;
        for (const auto& args : std::as_const(switches))
            indexes << args.at(0).toInt();
        QCOMPARE(indexes, (QList<int>{1, 0, 1, 0, 1}));
        QStringList locations;
        for (const auto& args : std::as_const(changes))
            locations << args.at(0).toString();
        // Every shown location is emitted once, including /a_settings after the reset and each
        // location uncovered by a pop.
        QCOMPARE(locations, (QStringList{u"/a/list"_s, u"/a_settings"_s, u"/a_settings/profile"_s,
                                         u"/a/list"_s, u"/a_settings/profile"_s, u"/a_settings"_s,
                                         u"/a/list/9"_s, u"/a/list"_s, u"/a"_s, u"/a_settings"_s}));
    }

    // A go to a top-level page hides the frame at once, and the event loop then deletes the frame
    // and its shell. Coming back builds a second frame with branch 1 not yet created.
    void leavingAShellDiscardsItsBranches() {
        RouterFixture f;
        f.router->go(u"/a/list"_s);
        QPointer<NavigationShell> shell = f.router->currentShell();
        QPointer<TestFrame> frame = f.frame();
        shell->goBranch(1);

        f.router->go(u"/home"_s);
        QVERIFY(!f.router->currentShell());
        QVERIFY(!frame->isVisible());
        QTRY_VERIFY(!frame);
        QVERIFY(!shell);

        // Coming back starts from fresh branches in a new frame.
        f.router->go(u"/a"_s);
        QCOMPARE(f.builds.value(u"frameA"_s), 2);
        QVERIFY(!f.router->currentShell()->isBranchCreated(1));
        QVERIFY(!f.router->canPop());
    }

    // frameA is built exactly once in every row, so a go into a shell whose frame is already on
    // the stack reuses that frame.
    void goToAnotherShellReplacesTheFrame_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("pushed"); // opened on top of start before the go, may be empty
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("frameABuilds");

        QTest::newRow("other shell") << u"/a"_s << QString() << u"/b"_s << 1;
        QTest::newRow("back into the shell under a top-level page")
            << u"/a/list"_s << u"/home"_s << u"/a"_s << 1;
        QTest::newRow("back into the shell under another shell's frame")
            << u"/b"_s << u"/a/list"_s << u"/b"_s << 1;
        QTest::newRow("the pushed frame is the one kept") << u"/b"_s << u"/a/list"_s << u"/a_settings"_s << 1;
    }
    // After the go nothing can be popped. Once the event loop has run, the view's children whose
    // objectName starts with frame are only the current shell's frame.
    void goToAnotherShellReplacesTheFrame() {
        QFETCH(QString, start);
        QFETCH(QString, pushed);
        QFETCH(QString, target);
        QFETCH(int, frameABuilds);

        RouterFixture f;
        f.router->go(start);
        if (!pushed.isEmpty()) f.router->push(pushed);
        f.router->go(target);
        QCOMPARE(f.router->location(), target);
        QVERIFY(!f.router->canPop());
        QCOMPARE(f.builds.value(u"frameA"_s), frameABuilds);
        QVERIFY(f.router->currentPage()->isVisible());
        // Frames left behind are gone soon after.
        const auto frames = [&f] {
            int count = 0;
            for (auto* widget : f.view->findChildren<QWidget*>())
                count += widget->objectName().startsWith(u"frame"_s);
            return count;
        };
        QTRY_COMPARE(frames(), f.router->currentShell() ? 1 : 0);
    }

    // Builds a Router directly with a frame factory that returns a bare QWidget, so the branch
    // container is never placed. start must still show /x inside a shell.
    void frameWithoutItsContainerStillWorks() {
        // A frame that forgets to place the branch container gets a warning, not a crash.
        Router router(
            RouteTable{StatefulShellRoute{
                [](NavigationShell&) { return new QWidget; },
                {Branch{{GoRoute{u"/x"_s, [](const RouteState&) { return new QLabel(u"x"_s); }}}}}}},
            u"/x"_s);
        // ignoreMessage also fails the test if this exact warning never appears.
        QTest::ignoreMessage(QtWarningMsg, "Router: the shell frame did not place its branch container");
        router.start();
        QVERIFY(router.currentShell());
        QCOMPARE(router.location(), u"/x"_s);
    }
};

PIMBROOK_TEST_CLASS(RouterShellTest)
#include "test_router_shells.moc"
