/*
 * Tests the root window built from TumbleweftApp::Options. The root owns the provider container
 * and the router, titles itself after the page on top, and calls a refresh function both from a
 * repeating timer and when the application becomes active again. The options let each test inject
 * environment values, the refresh interval and the refresh function, so calls can be counted and
 * timed without a backend. The teardown checks destroy the root through unique_ptr, then raise the
 * same triggers and expect no further refresh.
 */
#include "router/router.h"
#include "settle.h"
#include "state/provider_container.h"
#include "test_registry.h"
#include "tumbleweft_app.h"
#include "widgets/page_bar.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The root: one container, the router at "/splash", and the refresh on a timer and on return to the
// foreground, both gone with the root.
class RootAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsAtSplashWithTheEnvironment() {
        TumbleweftApp::Options options;
        // The environment map passed in the options is what appEnvironmentProvider returns from
        // the root's container.
        options.environment = {{u"SUPABASE_URL"_s, u"http://127.0.0.1:1"_s}};
        TumbleweftApp root(options);
        root.show();
        QCOMPARE(root.windowTitle(), u"Pimbrook"_s);
        QCOMPARE(root.router().location(), u"/splash"_s);
        QVERIFY(root.router().currentPage()->isVisible());
        QCOMPARE(root.container().read(appEnvironmentProvider).value(u"SUPABASE_URL"_s),
                 u"http://127.0.0.1:1"_s);
        // With no interval given, the refresh timer repeats every 60000 ms.
        QCOMPARE(root.refreshTimer().interval(), 60000);
        QVERIFY(root.refreshTimer().isActive());
        QVERIFY(!root.refreshTimer().isSingleShot());
    }

    // The window keeps every page usable and is titled after the page on top, also when it renames itself.
    void windowTitleFollowsThePage() {
        TumbleweftApp root(TumbleweftApp::Options{});
        // The minimum size is set by the root itself, whatever page is shown.
        QCOMPARE(root.minimumSize(), QSize(720, 560));
        root.show();
        QCOMPARE(root.windowTitle(), u"Pimbrook"_s);

        root.router().go(u"/admin"_s);
        auto pushed = root.router().push(u"/admin/attendance"_s);
        Q_UNUSED(pushed)
        QTRY_COMPARE(root.windowTitle(), u"Pimbrook — Registro Presenze"_s);
        auto* bar = root.router().currentPage()->findChild<PageBar*>();
        QVERIFY(bar);
        bar->setTitle(u"Presenze"_s);
        // Renaming the bar updates the title straight away, so a plain comparison is enough here.
        QCOMPARE(root.windowTitle(), u"Pimbrook — Presenze"_s);

        // A page pushed without a location of its own (a family's chat) is titled too, and going back
        // gives the title back to the page beneath.
        auto chat = root.router().pushPage([] {
            auto* page = new QWidget;
            pageColumn(page)->addWidget(new PageBar(u"Famiglia Rossi"_s));
            return page;
        });
        QTRY_COMPARE(root.windowTitle(), u"Pimbrook — Famiglia Rossi"_s);
        // The pushed chat page leaves the router location at the attendance route, so the title
        // must come from the page's bar and not from the route.
        QCOMPARE(root.router().location(), u"/admin/attendance"_s);
        root.router().pop();
        QTRY_COMPARE(root.windowTitle(), u"Pimbrook — Presenze"_s);
        Q_UNUSED(chat)

        root.router().go(u"/parent/enrollment"_s);
        QTRY_COMPARE(root.windowTitle(), u"Pimbrook — Registra Bambino"_s);
        root.router().go(u"/splash"_s);
        // At /splash the title drops back to the bare application name.
        QTRY_COMPARE(root.windowTitle(), u"Pimbrook"_s);
    }

    void timerRefreshesUntilTheRootGoes() {
        int refreshes = 0;
        state::ProviderContainer* seen = nullptr;
        TumbleweftApp::Options options;
        // A 40 ms interval makes several ticks arrive within QTRY's default wait, and each tick
        // must pass the root's own container.
        options.refreshInterval = 40ms;
        options.refresh = [&](state::ProviderContainer& container) {
            ++refreshes;
            seen = &container;
        };
        auto root = std::make_unique<TumbleweftApp>(options);
        QCOMPARE(refreshes, 0); // the first tick comes one interval after start
        QTRY_VERIFY(refreshes >= 2);
        QCOMPARE(seen, &root->container());

        root.reset();
        const int atTearDown = refreshes;
        // If the timer outlived the root, a tick during this quiet wait would raise the count.
        testsupport::letNothingHappen();
        QCOMPARE(refreshes, atTearDown);
    }

    void returnToForegroundRefreshesAtOnce() {
        int refreshes = 0;
        TumbleweftApp::Options options;
        // A one-hour interval keeps the timer out of the count, so every increment comes from a
        // state change.
        options.refreshInterval = 1h;
        options.refresh = [&](state::ProviderContainer&) { ++refreshes; };
        auto root = std::make_unique<TumbleweftApp>(options);

        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive); // the start itself
        QCOMPARE(refreshes, 0);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
        QCOMPARE(refreshes, 0);
        // Only a return to Active after leaving it refreshes. The first Active and the non-active
        // states do not count, and leaving through Inactive, Hidden or Suspended all count as
        // having left.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(refreshes, 1);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationSuspended);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(refreshes, 2);

        root.reset();
        // After the root is gone the same sequence adds nothing, so the connection to the
        // application's state signal went with it.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(refreshes, 2);
    }
};

PIMBROOK_TEST_CLASS(RootAppTest)
#include "test_root_app.moc"
