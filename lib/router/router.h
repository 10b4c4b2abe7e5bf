#pragma once

#include "router/go_route.h"
#include "router/navigation_shell.h"
#include "router/route_state.h"
#include "router/stateful_shell_route.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
namespace router_internal {
struct ShellState;
class PendingResult;
} // namespace router_internal

// Location-based navigation over a table of routes and stateful shells.
//
// Stack model: a root stack of top-level pages and shell frames; each shell frame holds one page
// stack per branch. `go` replaces everything with the pages the location matches (a parent route's
// page under its child's); pages already shown for the same route and path stay (their route's
// `update` hook gets the new state) and so does the shell frame when the location is in the same
// shell, keeping its other branches. `push` puts only the matched page on top:
//  - a top-level route: on the root stack, above any frame;
//  - a route of the shell whose frame is on top: on the current branch's stack, even when the route
//    is declared in another branch of that shell (the current tab stays; use goBranch to switch);
//  - a route of any other shell: a new frame of that shell holding just that page, on the root
//    stack; closing that page closes the frame.
// A location matching no route shows a NotFoundPage whose button goes to the initial location.
//
// Removed pages are hidden, taken off their stack and deleted with deleteLater(), so a page's
// `QPointer` tells after an await whether it is still in the navigation: a push's result is handed
// over only after the pages its closing navigation removed are destroyed.
//
// Pages whose arguments come from outside data: give the route an `update` hook that recomputes the
// arguments from the state and hands them to the live page, and call refreshRoutes() when the data
// changes, e.g.
//   GoRoute{u"class/:name"_s, build, {}, [&](QWidget* page, const RouteState& s) {
//       static_cast<ClassPage*>(page)->setSchoolClass(findClass(s.pathParameter(u"name"_s))); }}
class Router : public QObject {
    Q_OBJECT

public:
    Router(const RouteTable& routes, QString initialLocation, QObject* parent = nullptr);
    ~Router() override;

    // Goes to the initial location unless something was already shown. Deferred from the constructor
    // so builders may reach the router through whatever owns it. RouterView calls it too.
    void start();
    QString initialLocation() const;

    // The location of the page on top (for a parent page uncovered by a pop: its own matched path).
    QString location() const;

    void go(const QString& location, const QVariant& extra = {});

    // Completes with the value given to pop(), or with no value when the page closes another way
    // (pop without a value, a `go`, its shell discarded, the router destroyed). Starts at once; the
    // task need not be awaited. The awaiting coroutine resumes from the event loop.
    QCoro::Task<std::optional<QVariant>> push(QString location, QVariant extra = {});

    // Pushes a page that has no route of its own (a chat room, a gallery), built by `build`: on the
    // current branch's stack when a shell's frame is on top, otherwise on the root stack. The location
    // stays that of the page beneath; results and closing work as for `push`.
    QCoro::Task<std::optional<QVariant>> pushPage(std::function<QWidget*()> build);

    // Closes the top page of the shown stack; an invalid `value` counts as no value.
    void pop(const QVariant& value = {});
    bool canPop() const;

    // Runs the `update` hook of every live page whose route has one, with its current state.
    void refreshRoutes();

    QWidget* currentPage() const;
    NavigationShell* currentShell() const; // the shell whose frame is on top, if any
    QWidget* rootWidget() const;           // the stack of pages and frames that RouterView shows

Q_SIGNALS:
    void locationChanged(const QString& location);
    // The page on top changed: also a page pushed without a route of its own, or one popped off it,
    // where the location stays the same.
    void currentPageChanged();

private:
    friend class NavigationShell;
    struct Private;
    class NavigationScope;

    void pushNow(const QString& location, const QVariant& extra,
                 std::shared_ptr<router_internal::PendingResult> result);
    void pushPageNow(const std::function<QWidget*()>& build,
                     std::shared_ptr<router_internal::PendingResult> result);
    void goBranch(router_internal::ShellState* shell, int index, bool resetToInitial);

    std::unique_ptr<Private> d;
};
