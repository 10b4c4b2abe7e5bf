/*
 * Builds a Router over the fixed route table mapped below. Its builders create TestPage and
 * TestFrame widgets and count each build by name in builds. A test makes a RouterFixture and
 * navigates through router. It then reads back the current page, its RouteState and the enclosing
 * shell frame through pageName, page and frame. The /live route's update hook reads liveValue, so
 * a test can change it and tell an in-place update from a rebuild.
 */
#pragma once

#include "router/router.h"
#include "router/router_view.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

// A small route table that uses every router feature, with pages that remember how they were built.
//
//   /home                        top-level, the initial location
//   /items                       top-level with children
//     :itemId                      parameter
//       notes                      nested child
//   /live/:name                  refreshable: its update hook re-reads RouterFixture::liveValue
//   /bounce                      its builder navigates to /home while being built
//   shell 0 (frame "frameA")
//     branch 0: /a ── list ── :entryId
//                  └─ group/:groupName ── bulk     (multi-segment child)
//     branch 1: /a_settings ── profile
//               /a/calendar                         (reached because /a has no child "calendar")
//   shell 1 (frame "frameB")
//     branch 0: /b ── messages
//     branch 1: /b_settings

using namespace Qt::StringLiterals;

// A page that keeps the RouteState its builder received, so tests can check location, pattern and
// parameters; updates counts calls of the live route's update hook.
class TestPage : public QLabel {
public:
    TestPage(const QString& name, const RouteState& state)
        : state(state) {
        setObjectName(name);
        setText(name);
    }
    RouteState state;
    int updates = 0;
};

class TestFrame : public QWidget {
public:
    // indexAtBuild records which branch the shell showed when the frame was built; the shell's
    // branch container is placed in the frame's layout.
    TestFrame(const QString& name, NavigationShell& shell)
        : shell(shell)
        , indexAtBuild(shell.currentIndex()) {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(shell.branchContainer());
    }
    NavigationShell& shell;
    int indexAtBuild;
};

struct RouterFixture {
    explicit RouterFixture(bool withView = true) {
        router = std::make_unique<Router>(routes(), u"/home"_s);
        // With a view, the RouterView is built on the router and shown; without one, the router is
        // started directly, as the matching tests use it.
        if (withView) {
            view = std::make_unique<RouterView>(*router);
            view->resize(320, 240);
            view->show();
        } else {
            router->start();
        }
    }
    ~RouterFixture() {
        // The view goes first because it was constructed from *router.
        view.reset();
        router.reset();
        // Let pushes still awaited finish (they resume from posted events) before the next test.
        QCoreApplication::sendPostedEvents();
        // Deletes widgets queued with deleteLater; the next pass delivers events posted in the
        // meantime.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
    }

    QString pageName() const {
        return router->currentPage() ? router->currentPage()->objectName() : QString();
    }
    // Null when there is no current page or it is not a TestPage.
    TestPage* page() const { return dynamic_cast<TestPage*>(router->currentPage()); }
    TestFrame* frame() const {
        auto* shell = router->currentShell();
        // Null outside a shell, or when the shell's parent is not a TestFrame.
        return shell ? dynamic_cast<TestFrame*>(shell->parent()) : nullptr;
    }

    PageBuilder page(const QString& name) {
        // Each build bumps builds[name], so a test can tell a rebuilt page from one kept alive.
        return [this, name](const RouteState& state) {
            ++builds[name];
            return new TestPage(name, state);
        };
    }

    ShellFrameBuilder frameBuilder(const QString& name) {
        return [this, name](NavigationShell& shell) {
            ++builds[name];
            return new TestFrame(name, shell);
        };
    }

    RouteTable routes() {
        // Update hook for /live/:name: it assumes the widget is a TestPage, replaces its state,
        // re-reads liveValue and counts the call instead of building a new page.
        const auto liveUpdate = [this](QWidget* widget, const RouteState& state) {
            auto* page = static_cast<TestPage*>(widget);
            page->state = state;
            page->setText(liveValue);
            ++page->updates;
        };
        return RouteTable{
            GoRoute{u"/home"_s, page(u"homePage"_s)},
            GoRoute{
                u"/items"_s,
                page(u"itemsPage"_s),
                {GoRoute{u":itemId"_s, page(u"itemPage"_s), {GoRoute{u"notes"_s, page(u"notesPage"_s)}}}}},
            GoRoute{u"/live/:name"_s,
                    [this](const RouteState& state) {
                        ++builds[u"livePage"_s];
                        auto* page = new TestPage(u"livePage"_s, state);
                        page->setText(liveValue);
                        return page;
                    },
                    {},
                    liveUpdate},
            GoRoute{u"/bounce"_s,
                    [this](const RouteState& state) {
                        // Navigates away from inside its own builder; the page built here is still
                        // returned to the router.
                        router->go(u"/home"_s);
                        return new TestPage(u"bouncePage"_s, state);
                    }},
            StatefulShellRoute{
                frameBuilder(u"frameA"_s),
                {Branch{{GoRoute{
                     u"/a"_s,
                     page(u"aHome"_s),
                     {GoRoute{u"list"_s, page(u"aList"_s), {GoRoute{u":entryId"_s, page(u"aEntry"_s)}}},
                      GoRoute{u"group/:groupName"_s,
                              page(u"aGroup"_s),
                              {GoRoute{u"bulk"_s, page(u"aBulk"_s)}}}}}}},
                 Branch{{GoRoute{u"/a_settings"_s,
                                 page(u"aSettings"_s),
                                 {GoRoute{u"profile"_s, page(u"aProfile"_s)}}},
                         GoRoute{u"/a/calendar"_s, page(u"aCalendar"_s)}}}}},
            StatefulShellRoute{
                frameBuilder(u"frameB"_s),
                {Branch{{GoRoute{u"/b"_s, page(u"bHome"_s), {GoRoute{u"messages"_s, page(u"bMessages"_s)}}}}},
                 Branch{{GoRoute{u"/b_settings"_s, page(u"bSettings"_s)}}}}},
        };
    }

    std::unique_ptr<Router> router;
    std::unique_ptr<RouterView> view;
    // Builds per page or frame name, filled by the builders above.
    QMap<QString, int> builds;
    // Text the live page shows; the update hook reads it again on each update.
    QString liveValue = u"first"_s;
};
