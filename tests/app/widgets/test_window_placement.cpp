// Where the main window opens: a roomy default centred on the screen the first time, then where the
// person left it.

#include "await_task.h"
#include "services/platform/credential_store.h"
#include "services/platform/local_storage_service.h"
#include "test_registry.h"
#include "widgets/window_placement.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Every test function reinitialises local storage on a fresh placement.ini file, so a placement
// remembered by one test never reaches the next.
class WindowPlacementTest : public QObject {
    Q_OBJECT

private:
    // One temporary directory serves all test functions and is removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void init() {
        QFile::remove(m_dir.filePath(u"placement.ini"_s));
        testsupport::awaitTask(LocalStorageService::init(m_dir.filePath(u"placement.ini"_s),
                                                         std::make_shared<MemoryCredentialStore>()));
    }

    // The rows show 90% of each side for the two smaller screens (1280×770 gives 1152×693, 800×600
    // gives 720×540). The 1920×1050 screen gets 1200×820, not 1728×945.
    void defaultSizeFitsTheScreen_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("size");
        QTest::newRow("large desktop") << QRect(0, 0, 1920, 1050) << QSize(1200, 820);
        QTest::newRow("1280x800 laptop") << QRect(0, 0, 1280, 770) << QSize(1152, 693);
        QTest::newRow("small screen") << QRect(0, 0, 800, 600) << QSize(720, 540);
    }
    void defaultSizeFitsTheScreen() {
        QFETCH(QRect, available);
        QFETCH(QSize, size);
        QCOMPARE(WindowPlacement::defaultSize(available), size);
    }

    void firstRunCentredThenWhereItWasLeft() {
        QWidget first;
        WindowPlacement::restore(first);
        const QRect available = first.screen()->availableGeometry();
        QCOMPARE(first.size(), WindowPlacement::defaultSize(available));
        // QRect::center() uses integer division, so a window centred exactly can still differ from
        // the screen's centre by one pixel.
        QVERIFY(qAbs(first.geometry().center().x() - available.center().x()) <= 1);
        QVERIFY(qAbs(first.geometry().center().y() - available.center().y()) <= 1);

        // Intersecting with the available area keeps the geometry on screen, so restore is
        // expected to give it back unchanged.
        first.setGeometry(QRect(QPoint(30, 40), QSize(500, 420)).intersected(available));
        const QRect left = first.geometry();
        // Registered before show and close. The second window only finds this geometry if closing
        // the first one stored it.
        WindowPlacement::rememberOnClose(first);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        first.close();

        QWidget next;
        WindowPlacement::restore(next);
        QCOMPARE(next.size(), left.size());
        QCOMPARE(next.pos(), left.topLeft());
    }

    // A window left smaller than the minimum (pages would overlap their bars) opens at the default size
    // instead; one at least that large comes back as it was.
    void aTooSmallRememberedWindowIsNotRestored_data() {
        QTest::addColumn<QSize>("left");
        QTest::addColumn<bool>("restored");
        QTest::newRow("400x300") << QSize(400, 300) << false;
        QTest::newRow("wide but too low") << QSize(1000, 500) << false;
        QTest::newRow("tall but too narrow") << QSize(700, 800) << false;
        // Both 1000×500 (too low) and 700×800 (too narrow) fail, which shows that width and height
        // are each checked on their own.
        QTest::newRow("exactly the minimum") << WindowPlacement::minimumSize() << true;
        QTest::newRow("larger") << QSize(900, 640) << true;
    }
    void aTooSmallRememberedWindowIsNotRestored() {
        QFETCH(QSize, left);
        QFETCH(bool, restored);
        QWidget before;
        before.setGeometry(QRect(QPoint(40, 50), left));
        // Stores the geometry directly, with no window shown or closed.
        WindowPlacement::remember(before);

        QWidget window;
        window.setMinimumSize(WindowPlacement::minimumSize());
        WindowPlacement::restore(window);
        const QRect available = window.screen()->availableGeometry();
        if (restored) {
            QCOMPARE(window.size(), left);
            QCOMPARE(window.pos(), QPoint(40, 50));
        } else {
            // A rejected placement gives the default size grown to at least the widget's minimum
            // on each side, centred on the screen.
            QCOMPARE(window.size(), WindowPlacement::defaultSize(available).expandedTo(window.minimumSize()));
            QVERIFY(qAbs(window.geometry().center().x() - available.center().x()) <= 1);
        }
    }
};

PIMBROOK_TEST_CLASS(WindowPlacementTest)
#include "test_window_placement.moc"
