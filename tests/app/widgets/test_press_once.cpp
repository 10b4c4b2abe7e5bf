// One press, one write for a button that is no form's save: a double click, presses while the write runs
// and a page that enables the button again meanwhile all start one write; a failed write gives the button
// back.

#include "double_click.h"
#include "test_registry.h"
#include "widgets/desktop_input.h"
#include "widgets/press_once.h"

#include <QCoroTimer>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A window with one button whose write takes `writeMs` and counts its starts.
struct Bench {
    explicit Bench(int writeMs, bool fails = false)
        : button(new QPushButton(u"Approva"_s, &window)) {
        window.resize(300, 100);
        writeOnPress(button, &window, [this, writeMs, fails]() -> QCoro::Task<> {
            ++*started;
            co_await QCoro::sleepFor(std::chrono::milliseconds(writeMs));
            ++*ended;
            if (fails) throw std::runtime_error("refused");
        });
        window.show();
    }

    QWidget window;
    QPushButton* button;
    std::shared_ptr<int> started = std::make_shared<int>(0);
    std::shared_ptr<int> ended = std::make_shared<int>(0);
};

} // namespace

class PressOnceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { desktop_input::install(); }

    // The second click of a double click starts nothing, whether it comes while the write runs or after
    // it answered (loopback answers within a few ms).
    void doubleClickWritesOnce_data() {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<int>("writeMs");
        QTest::newRow("20 ms, write running") << 20 << 300;
        QTest::newRow("150 ms, write running") << 150 << 300;
        QTest::newRow("20 ms, write answered") << 20 << 0;
        QTest::newRow("150 ms, write answered") << 150 << 0;
    }
    void doubleClickWritesOnce() {
        QFETCH(int, gapMs);
        QFETCH(int, writeMs);
        Bench bench(writeMs);
        QVERIFY(QTest::qWaitForWindowExposed(&bench.window));
        testsupport::doubleClick(bench.button, gapMs);
        QTRY_COMPARE(*bench.ended, 1);
        QTest::qWait(100);
        QCOMPARE(*bench.started, 1);
        QTRY_VERIFY(bench.button->isEnabled());
    }

    // Separate presses while the write runs do nothing, also after the page enabled the button again (as
    // a list redrawn by a stream does); once it answered the next press writes again.
    void pressesWhileWritingAreIgnored() {
        Bench bench(600);
        QVERIFY(QTest::qWaitForWindowExposed(&bench.window));
        QTest::mouseClick(bench.button, Qt::LeftButton);
        QVERIFY(!bench.button->isEnabled());
        QTest::qWait(QApplication::doubleClickInterval() / 2 + 50);
        QTest::mouseClick(bench.button, Qt::LeftButton);
        bench.button->setEnabled(true);
        QTest::mouseClick(bench.button, Qt::LeftButton);
        bench.button->click();
        QCOMPARE(*bench.started, 1);
        QTRY_COMPARE(*bench.ended, 1);
        QVERIFY(bench.button->isEnabled());
        bench.button->click();
        QTRY_COMPARE(*bench.ended, 2);
        QCOMPARE(*bench.started, 2);
    }

    // A refused write leaves the button usable for another try.
    void failedWriteGivesTheButtonBack() {
        Bench bench(50, true);
        QVERIFY(QTest::qWaitForWindowExposed(&bench.window));
        bench.button->click();
        QVERIFY(!bench.button->isEnabled());
        QTRY_COMPARE(*bench.ended, 1);
        QTRY_VERIFY(bench.button->isEnabled());
        bench.button->click();
        QTRY_COMPARE(*bench.ended, 2);
    }
};

PIMBROOK_TEST_CLASS(PressOnceTest)
#include "test_press_once.moc"
