#include "test_registry.h"
#include "widgets/snackbar.h"
#include "widgets/universal_icon.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class SnackbarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One at a time, in the order they came, each for its own duration counted from when it shows.
    void snackbarsQueueOneAtATime() {
        QWidget window;
        window.resize(400, 700);
        auto* page = new QWidget(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QElapsedTimer clock;
        clock.start();
        Snackbar* first = Snackbar::show(page, u"Salvato"_s, SnackbarKind::Success, 800);
        Snackbar* second = Snackbar::show(page, u"Attenzione"_s, SnackbarKind::Warning, 800);
        Snackbar* third = Snackbar::show(page, u"Errore"_s, SnackbarKind::Error, 800);
        QSignalSpy firstGone(first, &Snackbar::expired);
        QSignalSpy secondGone(second, &Snackbar::expired);
        QSignalSpy thirdGone(third, &Snackbar::expired);
        // Taken when each one expires, not when a poll notices it: a loaded machine polls late. A coarse
        // timer may fire up to 5 % early, hence 750 for 800 ms.
        qint64 firstEndedAt = -1;
        qint64 secondEndedAt = -1;
        qint64 thirdEndedAt = -1;
        QObject::connect(first, &Snackbar::expired, first, [&] { firstEndedAt = clock.elapsed(); });
        QObject::connect(second, &Snackbar::expired, second, [&] { secondEndedAt = clock.elapsed(); });
        QObject::connect(third, &Snackbar::expired, third, [&] { thirdEndedAt = clock.elapsed(); });

        auto* host = SnackbarHost::of(&window);
        QCOMPARE(host->snackbars(), QList<Snackbar*>{first});
        QVERIFY(first->isVisible());
        QVERIFY(!second->isVisible() && !third->isVisible());
        QCOMPARE(Snackbar::messages(&window), (QStringList{u"Salvato"_s, u"Attenzione"_s, u"Errore"_s}));
        // At the bottom of the window with a 16 px margin.
        const QRect rect(first->mapTo(&window, QPoint()), first->size());
        QCOMPARE(rect.bottom(), window.height() - 16 - 1);
        QCOMPARE(rect.left(), 16);

        QTRY_COMPARE(firstGone.count(), 1);
        const qint64 firstEnded = firstEndedAt;
        QVERIFY2(firstEnded >= 750, qPrintable(QString::number(firstEnded)));
        QCOMPARE(host->snackbars(), QList<Snackbar*>{second});
        QVERIFY(second->isVisible());
        QCOMPARE(QRect(second->mapTo(&window, QPoint()), second->size()).bottom(), window.height() - 16 - 1);
        QCOMPARE(Snackbar::messages(&window), (QStringList{u"Attenzione"_s, u"Errore"_s}));

        // The second had waited its turn: its 800 ms start when it shows, not when it was asked for.
        QTRY_COMPARE(secondGone.count(), 1);
        QVERIFY2(secondEndedAt - firstEnded >= 750, qPrintable(QString::number(secondEndedAt)));
        QTRY_COMPARE(thirdGone.count(), 1);
        QVERIFY2(thirdEndedAt - secondEndedAt >= 750, qPrintable(QString::number(thirdEndedAt)));
        QTRY_VERIFY(Snackbar::messages(&window).isEmpty());
        QVERIFY(host->isHidden());

        // Clearing drops the one on screen and those waiting.
        Snackbar::show(page, u"Uno"_s, SnackbarKind::Info, 5000);
        Snackbar::show(page, u"Due"_s, SnackbarKind::Info, 5000);
        Snackbar::clearAll(&window);
        QVERIFY(Snackbar::messages(&window).isEmpty());
    }

    // A snackbar moves off the field that has the focus: above it when there is room, else below it.
    void snackbarsStayOffTheFocusedField_data() {
        QTest::addColumn<int>("fieldTop"); // of a 40 px field in the 400x700 window
        QTest::addColumn<QString>("where");
        QTest::newRow("field near the bottom") << 640 << u"above"_s;
        QTest::newRow("field at the top") << 20 << u"bottom"_s; // not covered: stays where it was
        QTest::newRow("field too high for room above") << 40 << u"below"_s;
    }
    void snackbarsStayOffTheFocusedField() {
        QFETCH(int, fieldTop);
        QFETCH(QString, where);
        QWidget window;
        window.resize(400, 700);
        auto* field = new QLineEdit(&window);
        field->setGeometry(16, fieldTop, 368, 40);
        auto* cover = new QWidget(&window); // a bottom bar kept clear pushes the snackbar up to the field
        cover->setGeometry(0, fieldTop + 40, 400, 700 - fieldTop - 40);
        cover->setVisible(fieldTop == 40);
        Snackbar::keepClear(cover);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());

        Snackbar* shown = Snackbar::show(&window, u"Questo computer non può ricordare l'accesso"_s,
                                         SnackbarKind::Warning, 5000);
        const QRect rect(shown->mapTo(&window, QPoint()), shown->size());
        const QRect fieldRect = field->geometry();
        QVERIFY2(!rect.intersects(fieldRect), qPrintable(u"%1 %2"_s.arg(rect.top()).arg(rect.bottom())));
        if (where == u"above"_s) QVERIFY(rect.bottom() < fieldRect.top());
        if (where == u"below"_s) QVERIFY(rect.top() > fieldRect.bottom());
        if (where == u"bottom"_s) QCOMPARE(rect.bottom(), window.height() - 16 - 1);
        QVERIFY(rect.top() >= 0 && rect.bottom() < window.height());

        // Focus moving onto the field under a snackbar moves the snackbar.
        if (fieldTop == 20) {
            field->setGeometry(16, rect.top(), 368, rect.height());
            field->clearFocus();
            field->setFocus();
            const auto moved = [&] { return QRect(shown->mapTo(&window, QPoint()), shown->size()); };
            QTRY_VERIFY(!moved().intersects(field->geometry()));
        }
        Snackbar::clearAll(&window);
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
