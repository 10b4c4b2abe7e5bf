// The welcome carousel's own rhythm: a turn every 4 s, 0, 1, 2, 3 and back to 0, each a 600 ms slide,
// and a page chosen by hand is where the next turn starts from. Real timers: these take ~20 s.

#include "auth_fixture.h"
#include "screens/auth/welcome_carousel.h"
#include "screens/auth/welcome_screen.h"
#include "test_registry.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace authtest;

namespace {

constexpr int slack = 500; // timer and machine-load jitter

struct Turn {
    qint64 at;
    int page;
};

std::unique_ptr<Harness> welcomePage() {
    return std::make_unique<Harness>(
        nullptr, u"/welcome"_s,
        QList<QPair<QString, Harness::Builder>>{
            {u"/welcome"_s, [](const ScreenContext& c) -> QWidget* { return new WelcomeScreen(c); }}});
}

} // namespace

class WelcomeScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void turnsEveryFourSecondsAndWrapsAround() {
        auto h = welcomePage();
        auto* page = h->page<WelcomeScreen>();
        QVERIFY(page);
        QElapsedTimer clock;
        clock.start();
        QList<Turn> turns;
        // Connected after the page's own handler, so it sees the page the turn chose.
        connect(page->turnTimer(), &QTimer::timeout, this, [&] {
            turns.append({clock.elapsed(), page->currentIndex()});
        });
        QCOMPARE(page->currentIndex(), 0);
        QCOMPARE(page->carousel()->currentIndex(), 0);

        QList<int> landed;
        for (int expected : {1, 2, 3, 0}) {
            QTRY_COMPARE_WITH_TIMEOUT(turns.size(), landed.size() + 1, WelcomeScreen::turnIntervalMs + slack);
            QCOMPARE(turns.last().page, expected);
            // A slide, not a jump: still on its way shortly after the turn, there 600 ms after it.
            QVERIFY(page->carousel()->position() != expected);
            QTRY_COMPARE_WITH_TIMEOUT(page->carousel()->position(), qreal(expected),
                                      WelcomeCarousel::slideDurationMs + slack);
            QCOMPARE(page->carousel()->currentIndex(), expected);
            landed.append(expected);
        }
        QCOMPARE(landed, (QList<int>{1, 2, 3, 0}));
        for (int i = 0; i < turns.size(); ++i) {
            const qint64 gap = turns.at(i).at - (i == 0 ? 0 : turns.at(i - 1).at);
            QVERIFY2(qAbs(gap - WelcomeScreen::turnIntervalMs) <= slack, qPrintable(QString::number(gap)));
        }
    }

    // A change by hand one second before a turn: the turn goes on from there, on its usual beat.
    void turnStartsFromAPageChosenByHand() {
        auto h = welcomePage();
        auto* page = h->page<WelcomeScreen>();
        QElapsedTimer clock;
        clock.start();
        QList<Turn> turns;
        connect(page->turnTimer(), &QTimer::timeout, this, [&] {
            turns.append({clock.elapsed(), page->currentIndex()});
        });
        page->carousel()->setFocus();
        QTest::qWait(WelcomeScreen::turnIntervalMs - 1000);
        QVERIFY(turns.isEmpty());
        QTest::keyClick(page->carousel(), Qt::Key_Right);
        QTest::keyClick(page->carousel(), Qt::Key_Right);
        QCOMPARE(page->currentIndex(), 2);

        QTRY_COMPARE_WITH_TIMEOUT(turns.size(), 1, 1000 + slack);
        QCOMPARE(turns.first().page, 3);
        QVERIFY2(qAbs(turns.first().at - WelcomeScreen::turnIntervalMs) <= slack,
                 qPrintable(QString::number(turns.first().at)));
        QTRY_COMPARE(page->carousel()->position(), 3.0);
    }
};

PIMBROOK_TEST_CLASS(WelcomeScreenTest)
#include "test_welcome_screen.moc"
