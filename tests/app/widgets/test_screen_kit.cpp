// The page scaffold (name, bar, back arrow that pops), fire-and-forget tasks tied to a context and a
// page's first read started when it is first shown.

#include "router/router.h"
#include "router/router_view.h"
#include "screen_harness.h"
#include "settle.h"
#include "state/provider_container.h"
#include "test_registry.h"
#include "utils/run_detached.h"
#include "widgets/load_when_shown.h"
#include "widgets/page_scaffold.h"
#include "widgets/screen_context.h"

#include <QCoroTimer>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <chrono>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Builds its content through a PageScaffold that lives only for the constructor, so the bar and
// the body label must end up owned by the page, where the test later finds them with findChild.
class ScaffoldedPage : public QWidget {
    Q_OBJECT

public:
    ScaffoldedPage(const ScreenContext& context, bool backArrow) {
        PageScaffold scaffold(this, u"Calendario e Orari"_s, context, {.backArrow = backArrow});
        auto* body = new QLabel(u"corpo"_s);
        body->setObjectName(u"body"_s);
        scaffold.setBody(body);
    }
};

// Numbers the run and bumps *started before the first suspension, so a caller sees the start
// synchronously; the run number goes into finished only after the 10 ms sleep.
QCoro::Task<> countedRead(int* started, QList<int>* finished) {
    const int run = ++*started;
    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    finished->append(run);
}

// Sleeps 10 ms, then either throws with the text "disk full" or yields value; the error test
// expects that exact text in the logged message.
QCoro::Task<int> later(int value, bool fail) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    if (fail) throw std::runtime_error("disk full");
    co_return value;
}

} // namespace

class ScreenKitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scaffoldNamesThePageAndItsArrowPops_data() {
        QTest::addColumn<bool>("backArrow");
        QTest::newRow("pushed page") << true;
        QTest::newRow("first page of a tab") << false;
    }
    void scaffoldNamesThePageAndItsArrowPops() {
        QFETCH(bool, backArrow);
        state::ProviderContainer container;
        // Starts as null because the child builder needs the router that is still being
        // constructed; it is assigned before any push, so the builder never dereferences null.
        Router* router = nullptr;
        Router shown(
            RouteTable{GoRoute{u"/"_s,
                               [](const RouteState&) -> QWidget* { return new QWidget; },
                               {GoRoute{u"page"_s,
                                        [&](const RouteState&) -> QWidget* {
                                            // The builder runs only when "/page" is pushed; by
                                            // then router points at shown.
                                            return new ScaffoldedPage({container, *router}, backArrow);
                                        }}}}},
            u"/"_s);
        router = &shown;
        RouterView view(shown);
        view.show();
        auto pushed = shown.push(u"/page"_s);
        Q_UNUSED(pushed)
        auto* page = qobject_cast<ScaffoldedPage*>(shown.currentPage());
        QVERIFY(page);
        QCOMPARE(page->objectName(), u"ScaffoldedPage"_s);
        auto* bar = page->findChild<PageBar*>();
        QCOMPARE(bar->title(), u"Calendario e Orari"_s);
        QVERIFY(page->findChild<QLabel*>(u"body"_s)->isVisible());
        QToolButton* back = bar->backButton();
        // The arrow's visibility follows the data row: shown for a pushed page, hidden for the
        // first page of a tab.
        QCOMPARE(back->isVisible(), backArrow);
        // With no arrow there is nothing to click, so the pop check is skipped.
        if (!backArrow) return;
        QCOMPARE(back->accessibleName(), u"Indietro"_s);
        QTest::mouseClick(back, Qt::LeftButton);
        // Polled because the pop may complete after the click returns.
        QTRY_COMPARE(shown.location(), u"/"_s);
    }

    // The screen-test desk: signed in as the school's parent, a page pushed over its home, closed by its
    // arrow.
    void deskShowsAPageOverItsHome() {
        testsupport::TestServer server;
        server.setLogSink([](const QString&) {});
        const testsupport::FixtureSchool school(server);
        testsupport::ScreenHarness desk(server, school.parent);
        const auto profile = testsupport::await(desk.container().future(currentUserProfileProvider));
        // Confirms that the harness signed in as the fixture's parent before any page is shown.
        QCOMPARE(profile ? profile->id : QString(), school.parent.id);
        auto* page =
            desk.show<ScaffoldedPage>([](const ScreenContext& c) { return new ScaffoldedPage(c, true); });
        QVERIFY(page);
        QVERIFY(page->isVisible());
        QTest::mouseClick(page->findChild<PageBar*>()->backButton(), Qt::LeftButton);
        // Closing by the arrow must pop the page and leave the harness back on "/home" with
        // nothing in messages().
        QTRY_VERIFY(!desk.page<ScaffoldedPage>());
        QCOMPARE(desk.location(), u"/home"_s);
        QVERIFY(desk.messages().isEmpty());
    }

    // A value goes to `then` only while the context lives; an error that nobody caught is logged.
    void detachedTaskKeepsToItsContext() {
        // Held in a unique_ptr so it can be destroyed while a task tied to it is still sleeping.
        auto context = std::make_unique<QObject>();
        context->setObjectName(u"SchedaFeedback"_s);
        QList<int> received;
        runDetached(context.get(), later(1, false), [&](int value) { received << value; });
        QTRY_COMPARE(received, QList<int>{1});

        runDetached(context.get(), later(2, false), [&](int value) { received << value; });
        // Destroyed before the 10 ms sleep ends, so value 2 must never reach the callback;
        // letNothingHappen lets the timer fire anyway.
        context.reset();
        testsupport::letNothingHappen();
        QCOMPARE(received, QList<int>{1});

        QObject other;
        other.setObjectName(u"SchedaFeedback"_s);
        // The expected text is the context's objectName and the exception's message; QTest fails
        // the test if this message is never logged.
        QTest::ignoreMessage(QtDebugMsg, "Errore non gestito in SchedaFeedback: disk full");
        runDetached(&other, later(3, true));
        // Waits well past the 10 ms so the task has time to throw and be logged.
        QTest::qWait(40);
    }

    // Not while the page is built (the route table builds pages without a client), once when it is first
    // shown, never again when it comes back.
    void firstReadStartsOnceWhenShown() {
        int started = 0;
        QList<int> finished;
        QWidget page;
        // Given a factory rather than a task, so no read exists until the page is first shown.
        loadWhenShown(&page, [&] { return countedRead(&started, &finished); });
        QCOMPARE(started, 0);
        page.show();
        // Already 1 with no waiting, because countedRead counts itself before it first suspends.
        QCOMPARE(started, 1);
        QTRY_COMPARE(finished, QList<int>{1});
        page.hide();
        // Hiding and showing again must not call the factory a second time.
        page.show();
        testsupport::letNothingHappen();
        QCOMPARE(started, 1);
        QCOMPARE(finished, QList<int>{1});
    }
};

PIMBROOK_TEST_CLASS(ScreenKitTest)
#include "test_screen_kit.moc"
