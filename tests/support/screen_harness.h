#pragma once

// Where every screen test starts: the in-process server with the shared school (ServerTest), and a desk: a
// client signed in as one of the school's people (or nobody), its state container, a shown window holding
// a router over the pages under test, the snackbars that window shows, and the clock back to real time
// when the desk goes.
//
//   class CalendarScreenTest : public testsupport::ServerTest {
//       void initTestCase() { startServer(); }
//       void hours() {
//           testsupport::ScreenHarness desk(*m_server, m_school->parent);
//           auto* page = desk.show<SharedCalendarScreen>();    // on top of a blank home page
//           QTRY_COMPARE(…);
//           QCOMPARE(desk.messages(), QStringList{u"Salvato"_s});
//       }
//   };
//
// open() takes a route table for tests that navigate; every location named in `plain` is a blank page whose
// object name is that location, so a test can tell where a page went.

#include "router/router.h"
#include "router/router_view.h"
#include "server_test.h"
#include "utils/clock.h"
#include "widgets/screen_context.h"
#include "widgets/snackbar.h"

#include <QCoreApplication>
#include <QPair>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <optional>

// A shown window holding a router over a test route table.
class RouterWindow {
public:
    RouterWindow() = default;
    RouterWindow(const RouterWindow&) = delete;
    RouterWindow& operator=(const RouterWindow&) = delete;
    ~RouterWindow() {
        m_window.reset();
        m_router.reset();
        // Pages closed last are deleted before whatever they used (the container) goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Separate from the constructor so that page builders may capture the router before it exists.
    void open(const RouteTable& table, const QString& start) {
        m_router = std::make_unique<Router>(table, start);
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new RouterView(*m_router, m_window.get()));
        m_window->resize(420, 860);
        m_window->show();
    }

    Router& router() { return *m_router; }
    QWidget* window() { return m_window.get(); }
    QString location() const { return m_router->location(); }
    template <typename T> T* page() const { return qobject_cast<T*>(m_router->currentPage()); }
    QStringList messages() { return Snackbar::messages(m_window.get()); }

private:
    std::unique_ptr<Router> m_router;
    std::unique_ptr<QWidget> m_window;
};

namespace testsupport {

// Clicks `widget` once the pending layouts are done: a widget found the moment it was built may not be in
// its place yet, and a click goes by position, to whatever lies there.
inline void clickLaidOut(QWidget* widget) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTest::mouseClick(widget, Qt::LeftButton);
}

class ScreenHarness {
public:
    using Page = std::function<QWidget*(const ScreenContext&)>;

    // A desk with its own client on `server`, signed in as `user` when given.
    explicit ScreenHarness(TestServer& server, const std::optional<SeededUser>& user = std::nullopt)
        : ScreenHarness(clientFor(server)) {
        if (user) signIn(*user);
    }
    // A desk over a client made by the test (signed in or not); none: no backend client at all.
    explicit ScreenHarness(std::shared_ptr<supabase::SupabaseClient> client)
        : m_client(std::move(client))
        , m_container(std::make_unique<state::ProviderContainer>()) {
        if (m_client) m_container->setState(supabaseClientProvider, m_client);
    }
    ~ScreenHarness() {
        m_window.reset();
        m_container.reset();
        Clock::reset();
    }

    void signIn(const SeededUser& user) {
        await(m_client->auth().signInWithPassword(user.email, user.password));
    }
    void signOut() { await(m_client->auth().signOut()); }

    // A router over `pages` (location pattern → page) starting at `start`, plus a blank page for each
    // location in `plain`, in a shown window.
    void open(const QList<QPair<QString, Page>>& pages, const QString& start, const QStringList& plain = {}) {
        RouteTable table;
        for (const auto& [path, build] : pages)
            table.push_back(GoRoute{path, pageBuilder(build)});
        for (const QString& path : plain)
            table.push_back(GoRoute{path, plainPage()});
        open(table, start);
    }
    // A router over a table of the test's own (shells), made of pageBuilder() and plainPage().
    void open(const RouteTable& table, const QString& start) {
        m_window = std::make_unique<RouterWindow>();
        m_window->open(table, start);
    }
    PageBuilder pageBuilder(Page build) {
        return [this, build](const RouteState&) -> QWidget* { return build(context()); };
    }
    // A blank page whose object name is its location.
    static PageBuilder plainPage() {
        return [](const RouteState& state) -> QWidget* {
            auto* page = new QWidget;
            page->setObjectName(state.location);
            return page;
        };
    }

    // Pushes a page built by `build` over a blank home page ("/home") and hands it back.
    template <typename Screen> Screen* show(Page build) {
        if (!m_window) open({}, u"/home"_s, {u"/home"_s});
        auto pushed = m_window->router().pushPage([this, build]() -> QWidget* { return build(context()); });
        (void)pushed;
        return page<Screen>();
    }
    template <typename Screen> Screen* show() {
        return show<Screen>([](const ScreenContext& c) -> QWidget* { return new Screen(c); });
    }

    ScreenContext context() {
        return m_window ? ScreenContext(*m_container, m_window->router()) : ScreenContext(*m_container);
    }
    state::ProviderContainer& container() { return *m_container; }
    supabase::SupabaseClient& client() { return *m_client; }
    Router& router() { return m_window->router(); }
    QWidget* window() { return m_window->window(); }
    QString location() const { return m_window->location(); }
    template <typename T> T* page() const { return m_window->page<T>(); }
    QStringList messages() { return m_window->messages(); }

private:
    std::shared_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<state::ProviderContainer> m_container;
    std::unique_ptr<RouterWindow> m_window;
};

} // namespace testsupport
