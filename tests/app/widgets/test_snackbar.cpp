#include "test_registry.h"
#include "widgets/snackbar.h"
#include "widgets/universal_icon.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class SnackbarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void snackbarsStackAndExpireOnTheirOwn() {
        QWidget window;
        window.resize(400, 700);
        auto* page = new QWidget(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        Snackbar* first = Snackbar::show(page, u"Salvato"_s, SnackbarKind::Success, 150);
        Snackbar* second = Snackbar::show(page, u"Attenzione"_s, SnackbarKind::Warning, 600);
        QCOMPARE(Snackbar::messages(&window), (QStringList{u"Salvato"_s, u"Attenzione"_s}));
        // Newest at the bottom, the earlier one above it, both inside the window with a 16 px margin.
        QVERIFY(first->mapTo(&window, QPoint()).y() < second->mapTo(&window, QPoint()).y());
        const QRect secondRect(second->mapTo(&window, QPoint()), second->size());
        QCOMPARE(secondRect.bottom(), window.height() - 16 - 1);
        QCOMPARE(secondRect.left(), 16);

        QTRY_COMPARE(Snackbar::messages(&window), (QStringList{u"Attenzione"_s}));
        QTRY_VERIFY(Snackbar::messages(&window).isEmpty());
    }

    // A bar marked to stay clear (the buttons at the bottom of a page) keeps snackbars above it while it
    // is shown where they would land; one higher up, or hidden, does not move them.
    void snackbarsStandAboveKeptClearBars_data() {
        QTest::addColumn<int>("barTop"); // in the 400x700 window; -1 for a hidden bar
        QTest::addColumn<bool>("lifted");
        QTest::newRow("bar at the bottom") << 620 << true;
        QTest::newRow("bar high up the page") << 100 << false;
        QTest::newRow("hidden bar") << -1 << false;
    }
    void snackbarsStandAboveKeptClearBars() {
        QFETCH(int, barTop);
        QFETCH(bool, lifted);
        QWidget window;
        window.resize(400, 700);
        auto* bar = new QWidget(&window);
        bar->setGeometry(0, barTop < 0 ? 620 : barTop, 400, 80);
        bar->setVisible(barTop >= 0);
        Snackbar::keepClear(bar);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        Snackbar* shown = Snackbar::show(&window, u"Campo obbligatorio"_s, SnackbarKind::Error, 5000);
        const QRect rect(shown->mapTo(&window, QPoint()), shown->size());
        if (lifted)
            QVERIFY2(rect.bottom() < barTop, qPrintable(QString::number(rect.bottom())));
        else
            QCOMPARE(rect.bottom(), window.height() - 16 - 1);
        Snackbar::clearAll(&window);
    }

    void kindsHaveTheirColours_data() {
        QTest::addColumn<SnackbarKind>("kind");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("error") << SnackbarKind::Error << QColor(0xD5, 0x00, 0x00);
        QTest::newRow("success") << SnackbarKind::Success << QColor(0x43, 0xA0, 0x47);
        QTest::newRow("warning") << SnackbarKind::Warning << QColor(0xFB, 0x8C, 0x00);
        QTest::newRow("info") << SnackbarKind::Info << QColor(0x32, 0x32, 0x32);
    }
    void kindsHaveTheirColours() {
        QFETCH(SnackbarKind, kind);
        QFETCH(QColor, colour);
        QCOMPARE(Snackbar::backgroundColor(kind), colour);
    }

    // A diary kind's message: painted in the caller's colour, the emoji before the bold text.
    void aSnackbarInTheCallersLook() {
        QWidget window;
        window.resize(400, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QColor indigo(0x3F, 0x51, 0xB5);
        Snackbar* bar =
            Snackbar::show(&window, u"Registrato: Iniziata alle 09:30!"_s,
                           SnackbarLook{.background = indigo, .emoji = u"💤"_s, .boldText = true}, 150);
        QCOMPARE(Snackbar::messages(&window), QStringList{u"Registrato: Iniziata alle 09:30!"_s});
        QCOMPARE(bar->background(), indigo);
        QVERIFY(bar->isBold());
        auto* icon = bar->findChild<UniversalIcon*>();
        QVERIFY(icon);
        QVERIFY(icon->icon().isEmoji());
        QCOMPARE(icon->icon().glyph(), u"💤"_s);
        const QImage painted = bar->grab().toImage();
        QCOMPARE(painted.pixelColor(painted.width() / 2, 4), indigo);
        QTRY_VERIFY(Snackbar::messages(&window).isEmpty());

        Snackbar* plain = Snackbar::show(&window, u"Salvato"_s, SnackbarKind::Success, 150);
        QVERIFY(!plain->isBold());
        QCOMPARE(plain->background(), Snackbar::backgroundColor(SnackbarKind::Success));
    }

    void defaultDurationIsFourSeconds() {
        QWidget window;
        window.show();
        Snackbar* bar = Snackbar::show(&window, u"Ciao"_s);
        QSignalSpy expired(bar, &Snackbar::expired);
        QTest::qWait(3800);
        QCOMPARE(expired.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(expired.count(), 1, 1000);
    }
};

PIMBROOK_TEST_CLASS(SnackbarTest)
#include "test_snackbar.moc"
