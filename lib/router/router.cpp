/*
 * Keeps a stack of root entries, each a page or a shell frame whose branches hold their own page
 * stacks, and shows them through one QStackedWidget. go() rebuilds that stack for a location,
 * keeping and refreshing pages that already match. push() and pushPage() add a page and hand back
 * a coroutine resolved with its pop value. pop() removes the top. Every change runs inside a
 * NavigationScope; calls made while one is open are queued. Removed widgets are deleted later, and
 * results complete only once they are destroyed. Signals go out when the outermost scope ends.
 */
#include "router/router.h"

#include "router/location.h"
#include "router/not_found_page.h"
#include "router/pending_result.h"
#include "router/route_tree.h"

#include <QDebug>
#include <QMetaObject>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace router_internal {

struct PageEntry {
    QPointer<QWidget> page;
    const RouteTree::Node* node = nullptr; // null for the not-found page
    RouteState state;
    QString location;    // what Router::location() reports while this page is on top
    QString matchedPath; // with the route, what a `go` compares to keep a page
    QString query;       // compared too when the page is the new leaf; empty for a parent page
    // Set only for pages opened by a push; pages built by go() have no waiting caller.
    std::shared_ptr<PendingResult> result;
};

struct BranchState {
    QPointer<QStackedWidget> stack; // null until the branch is first visited
    std::vector<PageEntry> pages;
};

struct ShellState {
    int index = -1;
    QPointer<NavigationShell> handle;
    QPointer<QWidget> frame;
    QPointer<QStackedWidget> container;
    std::vector<BranchState> branches;
    // Set to the target branch before the first pages are built, so showBranch() does not signal a
    // change for that branch.
    int current = 0;
};

struct RootEntry {
    PageEntry page; // unused for a shell frame
    std::unique_ptr<ShellState> shell;
    std::shared_ptr<PendingResult> frameResult; // a frame opened by a push into another shell

    // For a shell this is the frame; it is null until buildFrame() runs.
    QWidget* widget() const { return shell ? shell->frame.data() : page.page.data(); }
};

} // namespace router_internal

using namespace router_internal;

struct Router::Private {
    explicit Private(const RouteTable& routes)
        : tree(routes) {}

    RouteTree tree;
    QString initialLocation;
    QPointer<QStackedWidget> rootStack;
    std::vector<RootEntry> root;
    // Collected while a navigation runs and handed over when the outermost scope ends.
    std::vector<std::pair<std::shared_ptr<PendingResult>, std::optional<QVariant>>> completions;
    std::vector<QPointer<QObject>> removed;                    // widgets the current navigation took away
    // Held weakly so the destructor can still complete a queued push that never ran.
    std::vector<std::weak_ptr<PendingResult>> deferredResults; // pushes waiting for a navigation to end
    QString lastLocation;
    // Compared with the current page to decide whether to emit currentPageChanged.
    QPointer<QWidget> lastPage;
    // Depth of open NavigationScopes; non-zero means a navigation is in progress.
    int busy = 0;
    bool started = false;

    // --- building ---

    RouteState stateFor(const Location& location, const RouteTree::Match& match, size_t i,
                        const QVariant& extra) const {
        RouteState state;
        state.location = location.text;
        state.path = location.path;
        state.matchedPath = match.chain.at(i).matchedPath;
        state.pattern = match.chain.at(i).node->fullPattern;
        state.pathParameters = match.pathParameters;
        state.queryParameters = location.query;
        state.queryParametersAll = location.queryAll;
        state.extra = extra;
        return state;
    }

    PageEntry buildPage(const Location& location, const RouteTree::Match& match, size_t i,
                        const QVariant& extra) {
        const bool leaf = i + 1 == match.chain.size();
        PageEntry entry;
        entry.node = match.chain.at(i).node;
        entry.state = stateFor(location, match, i, extra);
        // Parent pages report their matched path as their location. For go("/a/b?x=1") with routes
        // "/a" and "b", the parent reports "/a" and the leaf reports "/a/b?x=1".
        entry.location = leaf ? location.text : match.chain.at(i).matchedPath;
        entry.matchedPath = match.chain.at(i).matchedPath;
        entry.query = leaf ? location.queryText : QString();
        QWidget* page = entry.node->builder ? entry.node->builder(entry.state) : nullptr;
        if (!page) {
            qWarning() << "Router: no page built for" << entry.node->fullPattern;
            // An empty widget stands in so every chain step still has a page in the stacks.
            page = new QWidget;
        }
        entry.page = page;
        return entry;
    }

    PageEntry buildNotFound(Router* router, const Location& location, const QVariant& extra) {
        PageEntry entry;
        entry.state.location = location.text;
        entry.state.path = location.path;
        entry.state.queryParameters = location.query;
        entry.state.queryParametersAll = location.queryAll;
        entry.state.extra = extra;
        entry.location = location.text;
        auto* page = new NotFoundPage(location.text);
        QObject::connect(page, &NotFoundPage::homeRequested, router,
                         [router] { router->go(router->initialLocation()); });
        entry.page = page;
        return entry;
    }

    // The pages a `go` keeps: same route and matched path at the same depth, and for the new leaf the
    // same query too (a page built for other query parameters would show stale arguments).
    static size_t keptPrefix(const std::vector<PageEntry*>& current, const Location& location,
                             const RouteTree::Match& match) {
        size_t kept = 0;
        // For example, with current pages for "/a" and "/a/1" and a go to "/a/2", the "/a" page is
        // kept, but the ":id" page's matched path "/a/1" differs from "/a/2", so the result is 1.
        // A null entry (a shell frame in the root) stops the prefix.
        while (kept < current.size() && kept < match.chain.size()) {
            const auto& step = match.chain.at(kept);
            const auto* entry = current.at(kept);
            const bool leaf = kept + 1 == match.chain.size();
            if (!entry || !entry->page || entry->node != step.node ||
                entry->matchedPath != step.matchedPath || (leaf && entry->query != location.queryText))
                break;
            ++kept;
        }
        return kept;
    }

    void refreshKept(PageEntry& entry, const Location& location, const RouteTree::Match& match, size_t i,
                     const QVariant& extra) {
        const bool leaf = i + 1 == match.chain.size();
        entry.state = stateFor(location, match, i, extra);
        entry.location = leaf ? location.text : match.chain.at(i).matchedPath;
        entry.query = leaf ? location.queryText : QString();
        // The stored state is always replaced, but the live widget learns about it only through an
        // update hook.
        if (entry.node->update && entry.page) entry.node->update(entry.page, entry.state);
    }

    // --- removing ---

    void complete(const std::shared_ptr<PendingResult>& result, std::optional<QVariant> value) {
        // A null result means nobody awaits this page.
        if (result) completions.emplace_back(result, std::move(value));
    }

    void removePage(PageEntry& entry, QStackedWidget* stack, std::optional<QVariant> value = std::nullopt) {
        takeAway(entry.page, stack);
        complete(entry.result, std::move(value));
    }

    void takeAway(QWidget* widget, QStackedWidget* stack) {
        if (!widget) return;
        widget->hide();
        // Removing the widget from the stack before deleteLater() stops it being shown at once. It
        // is tracked so completions can wait for its destruction.
        if (stack) stack->removeWidget(widget);
        widget->deleteLater();
        removed.emplace_back(widget);
    }

    void discardShell(ShellState& shell) {
        for (auto& branch : shell.branches)
            for (auto& entry : branch.pages)
                complete(entry.result, std::nullopt);
        // Makes the handle inert, so frame code that calls it after this point does nothing.
        if (shell.handle) shell.handle->m_state = nullptr;
        // The container is parented to the frame, so deleting the frame takes every branch with
        // it. Without a frame, the container is deleted directly.
        if (shell.frame)
            takeAway(shell.frame, rootStack);
        else
            takeAway(shell.container, nullptr);
    }

    void removeRootEntry(RootEntry& entry, std::optional<QVariant> value = std::nullopt) {
        if (entry.shell) {
            discardShell(*entry.shell);
            complete(entry.frameResult, std::move(value));
        } else {
            removePage(entry.page, rootStack, std::move(value));
        }
    }

    // Removes root entries [from, end), top first, except `keep`.
    void removeRootEntries(size_t from, const RootEntry* keep = nullptr) {
        // Runs top first, so the results of higher entries are queued before those of lower ones.
        for (size_t i = root.size(); i > from; --i) {
            if (&root.at(i - 1) == keep) continue;
            removeRootEntry(root.at(i - 1));
        }
        std::vector<RootEntry> remaining;
        for (size_t i = 0; i < root.size(); ++i)
            if (i < from || &root.at(i) == keep) remaining.push_back(std::move(root.at(i)));
        root = std::move(remaining);
    }

    // --- shells ---

    std::unique_ptr<ShellState> createShell(Router* router, int index) {
        auto shell = std::make_unique<ShellState>();
        shell->index = index;
        shell->branches.resize(tree.shells().at(index).initialLocations.size());
        // The container has no parent until the frame builder places it; buildFrame() checks this.
        shell->container = new QStackedWidget;
        shell->container->setObjectName(QStringLiteral("branchContainer"));
        shell->handle = new NavigationShell(router, shell.get());
        return shell;
    }

    BranchState& ensureBranch(ShellState& shell, int index) {
        auto& branch = shell.branches.at(index);
        if (!branch.stack) {
            // Branch stacks are created lazily, on the first visit or push.
            branch.stack = new QStackedWidget;
            shell.container->addWidget(branch.stack);
        }
        return branch;
    }

    void buildFrame(ShellState& shell) {
        const auto& builder = tree.shells().at(shell.index).frameBuilder;
        // The builder gets the handle and is expected to put branchContainer() into its layout.
        QWidget* frame = builder ? builder(*shell.handle) : nullptr;
        if (!frame) {
            qWarning() << "Router: a shell frame builder returned no widget";
            frame = new QWidget;
            (new QVBoxLayout(frame))->addWidget(shell.container);
        }
        if (!shell.container->parent()) {
            qWarning() << "Router: the shell frame did not place its branch container";
            // Parenting the container anyway keeps it owned and deleted with the frame, but it
            // stays hidden.
            shell.container->setParent(frame);
            shell.container->hide();
        }
        // The handle becomes a child of the frame and is destroyed with it.
        shell.handle->setParent(frame);
        shell.frame = frame;
    }

    void showBranch(ShellState& shell, int index) {
        auto& branch = ensureBranch(shell, index);
        // Set even when the index is unchanged, so a branch built for the first time is shown. The
        // signal fires only on a real change.
        shell.container->setCurrentWidget(branch.stack);
        if (shell.current == index) return;
        shell.current = index;
        if (shell.handle) Q_EMIT shell.handle->currentIndexChanged(index);
    }

    void setBranchPages(ShellState& shell, int index, const Location& location, const RouteTree::Match& match,
                        const QVariant& extra) {
        auto& branch = ensureBranch(shell, index);
        std::vector<PageEntry*> current;
        for (auto& entry : branch.pages)
            current.push_back(&entry);
        const auto kept = keptPrefix(current, location, match);
        // Pages beyond the kept prefix are removed top first, and their results complete with no
        // value.
        while (branch.pages.size() > kept) {
            removePage(branch.pages.back(), branch.stack);
            branch.pages.pop_back();
        }
        for (size_t i = 0; i < kept; ++i)
            refreshKept(branch.pages.at(i), location, match, i, extra);
        for (size_t i = kept; i < match.chain.size(); ++i) {
            branch.pages.push_back(buildPage(location, match, i, extra));
            branch.stack->addWidget(branch.pages.back().page);
        }
        // The match chain is never empty, so there is always a last page.
        branch.stack->setCurrentWidget(branch.pages.back().page);
    }

    RouteTree::Match branchStart(const ShellState& shell, int index, Location& location) const {
        // Fills `location` with the branch's initial location as an out parameter.
        location = Location::parse(tree.shells().at(shell.index).initialLocations.at(index));
        auto match = tree.match(location);
        if (match && match->shell == shell.index && match->branch == index) return *match;
        // An earlier route shadows the branch's first path: build that first route anyway.
        qWarning() << "Router: the initial location" << location.text << "leads outside its branch";
        const auto* first = tree.firstRoute(shell.index, index);
        // A one-step chain with the branch's first route, the parsed path as matched path, and no
        // parameters.
        return RouteTree::Match{{{first, location.path}}, {}, shell.index, index};
    }

    // --- root ---

    void pushRoot(RootEntry entry) {
        // addWidget() reparents the page or frame to the root stack.
        rootStack->addWidget(entry.widget());
        root.push_back(std::move(entry));
    }

    void showTop() {
        if (!root.empty() && root.back().widget()) rootStack->setCurrentWidget(root.back().widget());
    }

    const PageEntry* topPage() const {
        if (root.empty()) return nullptr;
        const auto& top = root.back();
        if (!top.shell) return &top.page;
        // The top page of the shell's current branch, or null if that branch has no pages.
        const auto& pages = top.shell->branches.at(top.shell->current).pages;
        return pages.empty() ? nullptr : &pages.back();
    }
};

// Nested navigations (a builder or an update hook navigating) are run once the current one is done;
// completions and the location signal go out when the outermost navigation ends.
class Router::NavigationScope {
public:
    explicit NavigationScope(Router* router)
        : m_router(router) {
        // Only the outermost scope's destructor does the work below.
        ++m_router->d->busy;
    }
    ~NavigationScope() {
        auto* d = m_router->d.get();
        if (--d->busy > 0) return;
        // Both lists are cleared before anything completes, so work started by a completion starts
        // from empty lists.
        completeAfterRemoval(std::exchange(d->completions, {}), std::exchange(d->removed, {}));
        const auto now = m_router->location();
        QWidget* const page = m_router->currentPage();
        const bool pageChanged = page != d->lastPage;
        d->lastPage = page;
        if (now != m_router->d->lastLocation) {
            m_router->d->lastLocation = now;
            Q_EMIT m_router->locationChanged(now);
        }
        if (pageChanged) Q_EMIT m_router->currentPageChanged();
    }
    NavigationScope(const NavigationScope&) = delete;
    NavigationScope& operator=(const NavigationScope&) = delete;

private:
    using Completions = decltype(Router::Private::completions);

    // A result is handed over only once the widgets its navigation removed are destroyed, so the
    // awaiting page's `QPointer` checks see what the navigation did, whatever the event loop nesting.
    void completeAfterRemoval(Completions completions, std::vector<QPointer<QObject>> removed) {
        if (completions.empty()) return;
        // Objects already destroyed are skipped, so they do not hold the count open.
        std::erase_if(removed, [](const QPointer<QObject>& object) { return object.isNull(); });
        auto fire = std::make_shared<Completions>(std::move(completions));
        const auto completeAll = [fire] {
            for (auto& [result, value] : *fire)
                result->complete(std::move(value));
            fire->clear();
        };
        if (removed.empty()) {
            completeAll();
            return;
        }
        // Shared countdown: completeAll runs once the last removed object reports destroyed. Each
        // result then queues its own resume.
        auto remaining = std::make_shared<qsizetype>(qsizetype(removed.size()));
        for (const auto& object : removed) {
            QObject::connect(object, &QObject::destroyed, m_router, [remaining, completeAll] {
                if (--*remaining == 0) completeAll();
            });
        }
    }

    Router* m_router;
};

Router::Router(const RouteTable& routes, QString initialLocation, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(routes)) {
    d->initialLocation = std::move(initialLocation);
    // The root stack has no parent; the destructor deletes it.
    d->rootStack = new QStackedWidget;
    d->rootStack->setObjectName(QStringLiteral("routerStack"));
}

Router::~Router() {
    {
        // Removes every entry inside a scope, so pending pushes, queued ones included, complete
        // with no value.
        NavigationScope scope(this);
        d->removeRootEntries(0);
        for (const auto& pending : d->deferredResults)
            if (auto result = pending.lock()) d->complete(result, std::nullopt);
        // Matches the post-removal location, so the scope ending here emits no locationChanged.
        d->lastLocation = location();
    }
    delete d->rootStack.data();
}

void Router::start() {
    if (d->started) return;
    d->started = true;
    // Navigates only if nothing is shown yet. A go() before start() also sets started, which makes
    // start() do nothing.
    if (d->root.empty()) go(d->initialLocation);
}

QString Router::initialLocation() const {
    return d->initialLocation;
}

QString Router::location() const {
    const auto* page = d->topPage();
    return page ? page->location : QString();
}

void Router::go(const QString& text, const QVariant& extra) {
    // Queued with copies of the text and extra; it runs once control returns to the event loop.
    if (d->busy) {
        QMetaObject::invokeMethod(
            this, [this, text, extra] { go(text, extra); }, Qt::QueuedConnection);
        return;
    }
    NavigationScope scope(this);
    d->started = true;
    const auto location = Location::parse(text);
    const auto match = d->tree.match(location);

    // No match removes everything and leaves the not-found page as the only root entry.
    if (!match) {
        d->removeRootEntries(0);
        RootEntry entry;
        entry.page = d->buildNotFound(this, location, extra);
        d->pushRoot(std::move(entry));
    } else if (match->shell < 0) {
        std::vector<PageEntry*> current;
        for (auto& entry : d->root)
            current.push_back(entry.shell ? nullptr : &entry.page);
        const auto kept = Private::keptPrefix(current, location, *match);
        d->removeRootEntries(kept);
        for (size_t i = 0; i < kept; ++i)
            d->refreshKept(d->root.at(i).page, location, *match, i, extra);
        for (size_t i = kept; i < match->chain.size(); ++i) {
            RootEntry entry;
            entry.page = d->buildPage(location, *match, i, extra);
            d->pushRoot(std::move(entry));
        }
    } else {
        // Staying in a shell keeps its frame and the stacks of its other branches.
        RootEntry* kept = nullptr;
        for (auto it = d->root.rbegin(); it != d->root.rend() && !kept; ++it)
            if (it->shell && it->shell->index == match->shell) kept = &*it;
        if (kept) {
            d->removeRootEntries(0, kept);
            auto& shell = *d->root.front().shell;
            d->setBranchPages(shell, match->branch, location, *match, extra);
            d->showBranch(shell, match->branch);
        } else {
            d->removeRootEntries(0);
            auto shell = d->createShell(this, match->shell);
            shell->current = match->branch;
            d->setBranchPages(*shell, match->branch, location, *match, extra);
            d->showBranch(*shell, match->branch);
            // The frame is built after the first branch's pages, so its builder already finds the
            // branch in the container.
            d->buildFrame(*shell);
            RootEntry entry;
            entry.shell = std::move(shell);
            d->pushRoot(std::move(entry));
        }
    }
    d->showTop();
}

QCoro::Task<std::optional<QVariant>> Router::push(QString location, QVariant extra) {
    auto result = std::make_shared<PendingResult>();
    if (d->busy) {
        // Registered so the destructor can complete it if the queued call never runs.
        d->deferredResults.push_back(result);
        QMetaObject::invokeMethod(
            this, [this, location, extra, result] { pushNow(location, extra, result); },
            Qt::QueuedConnection);
    } else {
        pushNow(location, extra, result);
    }
    // A named awaiter: GCC 12 destroys a temporary one twice in `co_return co_await`.
    PendingResult::Awaiter awaiter{std::move(result)};
    auto value = co_await awaiter;
    co_return value;
}

void Router::pushNow(const QString& text, const QVariant& extra, std::shared_ptr<PendingResult> result) {
    // Once the push actually runs, it is no longer deferred.
    std::erase_if(d->deferredResults, [&](const auto& pending) { return pending.lock() == result; });
    NavigationScope scope(this);
    d->started = true;
    const auto location = Location::parse(text);
    const auto match = d->tree.match(location);

    if (!match || match->shell < 0) {
        RootEntry entry;
        // Only the leaf page is built. A not-found page also carries the result, so popping it
        // completes the push.
        entry.page = match ? d->buildPage(location, *match, match->chain.size() - 1, extra)
                           : d->buildNotFound(this, location, extra);
        entry.page.result = std::move(result);
        d->pushRoot(std::move(entry));
    } else {
        // Only the matched page is pushed, without the pages of its parent routes.
        RouteTree::Match leafOnly = *match;
        leafOnly.chain = {match->chain.back()};
        auto* top = d->root.empty() ? nullptr : &d->root.back();
        // With the same shell on top, the page goes onto the current branch, even when the route
        // belongs to another branch of that shell.
        if (top && top->shell && top->shell->index == match->shell) {
            auto& shell = *top->shell;
            auto& branch = d->ensureBranch(shell, shell.current);
            branch.pages.push_back(d->buildPage(location, leafOnly, 0, extra));
            branch.pages.back().result = std::move(result);
            branch.stack->addWidget(branch.pages.back().page);
            branch.stack->setCurrentWidget(branch.pages.back().page);
        } else {
            // A different shell opens as a new root entry; frameResult completes when that frame
            // is popped. Its other branches start unvisited.
            auto shell = d->createShell(this, match->shell);
            shell->current = match->branch;
            d->setBranchPages(*shell, match->branch, location, leafOnly, extra);
            d->showBranch(*shell, match->branch);
            d->buildFrame(*shell);
            RootEntry entry;
            entry.shell = std::move(shell);
            entry.frameResult = std::move(result);
            d->pushRoot(std::move(entry));
        }
    }
    d->showTop();
}

QCoro::Task<std::optional<QVariant>> Router::pushPage(std::function<QWidget*()> build) {
    auto result = std::make_shared<PendingResult>();
    if (d->busy) {
        d->deferredResults.push_back(result);
        QMetaObject::invokeMethod(
            this, [this, build, result] { pushPageNow(build, result); }, Qt::QueuedConnection);
    } else {
        pushPageNow(build, result);
    }
    PendingResult::Awaiter awaiter{std::move(result)};
    auto value = co_await awaiter;
    co_return value;
}

void Router::pushPageNow(const std::function<QWidget*()>& build, std::shared_ptr<PendingResult> result) {
    std::erase_if(d->deferredResults, [&](const auto& pending) { return pending.lock() == result; });
    NavigationScope scope(this);
    d->started = true;
    PageEntry entry;
    // The page reports the location beneath it, so location() and locationChanged stay the same
    // after the push.
    entry.location = location();
    const auto beneath = Location::parse(entry.location);
    entry.state.location = beneath.text;
    entry.state.path = beneath.path;
    entry.state.queryParameters = beneath.query;
    entry.state.queryParametersAll = beneath.queryAll;
    QWidget* page = build ? build() : nullptr;
    if (!page) {
        qWarning() << "Router: a pushed page builder returned no widget";
        page = new QWidget;
    }
    entry.page = page;
    entry.result = std::move(result);

    auto* top = d->root.empty() ? nullptr : &d->root.back();
    // Over a shell, the page joins the current branch so the frame stays visible; otherwise it
    // becomes its own root entry.
    if (top && top->shell) {
        auto& shell = *top->shell;
        auto& branch = d->ensureBranch(shell, shell.current);
        branch.pages.push_back(std::move(entry));
        branch.stack->addWidget(page);
        branch.stack->setCurrentWidget(page);
    } else {
        RootEntry rootEntry;
        rootEntry.page = std::move(entry);
        d->pushRoot(std::move(rootEntry));
    }
    d->showTop();
}

void Router::pop(const QVariant& value) {
    if (d->busy) {
        QMetaObject::invokeMethod(
            this, [this, value] { pop(value); }, Qt::QueuedConnection);
        return;
    }
    // Checked before opening a scope, so a refused pop emits nothing.
    if (!canPop()) {
        qWarning() << "Router: nothing to pop at" << location();
        return;
    }
    NavigationScope scope(this);
    // An invalid value resolves the push with no value, the same as a page that was closed.
    const auto result = value.isValid() ? std::optional<QVariant>(value) : std::nullopt;
    auto& top = d->root.back();
    if (top.shell) {
        auto& branch = top.shell->branches.at(top.shell->current);
        // A branch with more than one page pops within itself. Otherwise the whole root entry
        // goes, which for a shell means its frame and all its branches, completing frameResult.
        if (branch.pages.size() > 1) {
            d->removePage(branch.pages.back(), branch.stack, result);
            branch.pages.pop_back();
            branch.stack->setCurrentWidget(branch.pages.back().page);
            return;
        }
    }
    d->removeRootEntry(top, result);
    d->root.pop_back();
    d->showTop();
}

bool Router::canPop() const {
    // Possible with more than one root entry, or when the top shell's current branch has more than
    // one page. A lone root entry never pops.
    if (d->root.size() > 1) return true;
    if (d->root.empty() || !d->root.back().shell) return false;
    const auto& shell = *d->root.back().shell;
    return shell.branches.at(shell.current).pages.size() > 1;
}

void Router::refreshRoutes() {
    NavigationScope scope(this);
    // Reruns the update hooks with the stored states, without matching again. Navigations started
    // by a hook are queued by the scope.
    const auto refresh = [](const PageEntry& entry) {
        if (entry.node && entry.node->update && entry.page) entry.node->update(entry.page, entry.state);
    };
    for (const auto& entry : d->root) {
        if (!entry.shell) {
            refresh(entry.page);
            continue;
        }
        for (const auto& branch : entry.shell->branches)
            for (const auto& page : branch.pages)
                refresh(page);
    }
}

QWidget* Router::currentPage() const {
    const auto* page = d->topPage();
    return page ? page->page.data() : nullptr;
}

NavigationShell* Router::currentShell() const {
    if (d->root.empty() || !d->root.back().shell) return nullptr;
    return d->root.back().shell->handle;
}

QWidget* Router::rootWidget() const {
    return d->rootStack;
}

void Router::goBranch(ShellState* shell, int index, bool resetToInitial) {
    // The index is checked before queueing, so a bad index is reported right away.
    if (index < 0 || index >= int(shell->branches.size())) {
        qWarning() << "Router: no branch" << index;
        return;
    }
    if (d->busy) {
        // Queued through the handle, so the call is dropped if the frame and handle are destroyed
        // first. It does nothing if the shell was discarded in the meantime.
        QPointer<NavigationShell> handle = shell->handle;
        QMetaObject::invokeMethod(
            this,
            [handle, index, resetToInitial] {
                if (handle) handle->goBranch(index, resetToInitial);
            },
            Qt::QueuedConnection);
        return;
    }
    NavigationScope scope(this);
    // A first visit or a reset builds the initial location. Otherwise the branch is shown as it
    // was left.
    if (!shell->branches.at(index).stack || resetToInitial) {
        Location location;
        const auto match = d->branchStart(*shell, index, location);
        // A reset keeps a matching prefix too: a branch showing "/home" and a pushed page goes
        // back to the refreshed "/home" page, and the pushed page completes with no value.
        d->setBranchPages(*shell, index, location, match, {});
    }
    d->showBranch(*shell, index);
}

// --- NavigationShell ---

NavigationShell::NavigationShell(Router* router, ShellState* state)
    : m_router(router)
    , m_state(state) {}

int NavigationShell::currentIndex() const {
    // Once the router has discarded the shell, the handle reports -1, 0 branches and a null
    // container.
    return m_state ? m_state->current : -1;
}

int NavigationShell::branchCount() const {
    return m_state ? int(m_state->branches.size()) : 0;
}

QWidget* NavigationShell::branchContainer() const {
    return m_state ? m_state->container.data() : nullptr;
}

QString NavigationShell::initialLocation(int branch) const {
    if (!m_state || !m_router) return {};
    // value() gives an empty string for a branch index out of range.
    return m_router->d->tree.shells().at(m_state->index).initialLocations.value(branch);
}

bool NavigationShell::isBranchCreated(int branch) const {
    return m_state && branch >= 0 && branch < int(m_state->branches.size()) &&
           m_state->branches.at(branch).stack;
}

void NavigationShell::goBranch(int index, bool resetToInitial) {
    if (m_state && m_router) m_router->goBranch(m_state, index, resetToInitial);
}
