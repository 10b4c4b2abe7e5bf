/*
 * Tests the modal overlay behind AppUI's bottom sheets, dialogs and confirm dialogs: what value
 * each awaited task returns, how each dismissal path ends it, that Tab focus stays inside the
 * panel, what is painted during and after the slide, and that stacked overlays close top first.
 * Each test opens an overlay on a fresh 480×800 window, finds it with openOverlay or
 * AppUI::topmostOverlay, drives it with simulated input, and then blocks on the task with
 * QCoro::waitFor. A QPointer on the overlay shows whether the overlay object is destroyed once the
 * wait has ended.
 */
#include "test_registry.h"
#include "widgets/app_ui.h"

#include <QBackingStore>
#include <QCoroTask>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <qpa/qplatformbackingstore.h>

using namespace Qt::StringLiterals;

namespace {

// A sheet with a button that closes it with 42.
QWidget* answerSheet(ModalOverlay& sheet) {
    // The box has no parent of its own, and each overlay opened with answerSheet puts it in its
    // panel.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new QLabel(u"Scegli"_s, box));
    auto* button = new QPushButton(u"Quarantadue"_s, box);
    button->setObjectName(u"answerButton"_s);
    layout->addWidget(button);
    // The lambda holds the sheet by reference, and the sheet is also the connection's context
    // object, so the connection is dropped before that reference could outlive the sheet.
    QObject::connect(button, &QPushButton::clicked, &sheet, [&sheet] { sheet.closeWith(42); });
    return box;
}

} // namespace

class ModalOverlayTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    // findChild searches the whole tree under the window, so a sheet shown on a nested page is
    // found too; a hidden overlay counts as none and gives nullptr.
    ModalOverlay* openOverlay() const {
        auto* overlay = m_window->findChild<ModalOverlay*>();
        return overlay && overlay->isVisible() ? overlay : nullptr;
    }

private Q_SLOTS:
    // Runs before every test function, so each test starts with its own exposed window; the
    // geometry and pixel checks depend on the window being exposed.
    void init() {
        m_window = std::make_unique<QWidget>();
        m_window->resize(480, 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Destroying the window also destroys every page, overlay and panel a test left under it.
    void cleanup() { m_window.reset(); }

    void sheetReturnsItsValueAndCloses() {
        auto* page = new QWidget(m_window.get());
        auto task = AppUI::showModalBottomSheet(page, answerSheet);
        ModalOverlay* sheet = openOverlay();
        QVERIFY(sheet);
        QPointer<ModalOverlay> guard(sheet);
        // The close button sits 10 px from the top-right corner of the panel and is named for screen readers.
        QToolButton* close = sheet->closeButton();
        QVERIFY(close);
        QCOMPARE(close->accessibleName(), u"Chiudi"_s);
        // The panel is still animating when the overlay opens, so the check polls until its bottom
        // edge reaches the window's bottom.
        QTRY_COMPARE(sheet->panel()->geometry().bottom(), m_window->rect().bottom()); // slid fully up
        // QRect::right() is left + width − 1, so "width − 11" leaves 10 free pixel columns on the
        // right; in a 480 px panel the button's top-right is (469, 10).
        QCOMPARE(close->geometry().topRight(), QPoint(sheet->panel()->width() - 11, 10));

        QTest::mouseClick(sheet->findChild<QPushButton*>(u"answerButton"_s), Qt::LeftButton);
        const auto value = QCoro::waitFor(std::move(task));
        QVERIFY(value.has_value());
        QCOMPARE(value->toInt(), 42);
        // QTRY polls because the overlay may be destroyed some time after the task has delivered
        // its value.
        QTRY_VERIFY(!guard);
    }

    void sheetDismissedWithoutValue_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << u"close"_s;
        QTest::newRow("escape") << u"escape"_s;
        QTest::newRow("scrim click") << u"scrim"_s;
    }
    void sheetDismissedWithoutValue() {
        QFETCH(QString, how);
        auto task = AppUI::showModalBottomSheetFor<int>(m_window.get(), answerSheet, {.heightFactor = 0.5});
        ModalOverlay* sheet = openOverlay();
        QVERIFY(sheet);
        QPointer<ModalOverlay> guard(sheet);
        QTRY_COMPARE(sheet->panel()->height(), 400);
        // Escape goes to the focused widget, or to the sheet when nothing has focus. The scrim
        // click at (20, 20) lands above the panel, which covers only the lower 400 px.
        if (how == u"close"_s)
            QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        else if (how == u"escape"_s)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet,
                            Qt::Key_Escape);
        else
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(20, 20));
        // The typed variant returns std::optional<int>, so each dismissal must produce an empty
        // optional and not 0.
        QCOMPARE(QCoro::waitFor(std::move(task)), std::optional<int>());
        QTRY_VERIFY(!guard);
    }

    void tabStaysInsideTheSheet_data() {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("tab") << false;
        QTest::newRow("shift+tab") << true;
    }
    void tabStaysInsideTheSheet() {
        QFETCH(bool, backwards);
        // A focusable button placed under the sheet, so that focus leaving the panel on Tab would
        // have a place to go.
        auto* beneath = new QPushButton(u"Sotto"_s, m_window.get());
        beneath->show();
        auto task = AppUI::showModalBottomSheet(m_window.get(), answerSheet);
        ModalOverlay* sheet = openOverlay();
        QVERIFY(sheet);
        QSet<QWidget*> visited;
        // Six presses with only two focusable widgets in the panel means focus has to wrap around
        // at least twice in either direction.
        for (int i = 0; i < 6; ++i) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            QTest::keyClick(focused, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget* now = QApplication::focusWidget();
            QVERIFY2(now && sheet->panel()->isAncestorOf(now), "focus left the sheet");
            visited.insert(now);
        }
        // Both the answer button and the close button are reached.
        QCOMPARE(visited.size(), 2);
        sheet->dismiss();
        // The untyped showModalBottomSheet resolves to std::optional<QVariant>, and dismiss()
        // gives the empty one.
        QCOMPARE(QCoro::waitFor(std::move(task)), std::optional<QVariant>());
    }

    // While the panel slides in the page beneath is shown as it was; once it is up, the page beneath shows
    // through the scrim as it changes.
    void pageBeneathShowsLiveOnceTheSheetIsUp() {
        auto* page = new QWidget(m_window.get());
        page->setGeometry(m_window->rect());
        page->setAutoFillBackground(true);
        const auto paint = [page](QColor colour) {
            QPalette palette = page->palette();
            palette.setColor(QPalette::Window, colour);
            page->setPalette(palette);
        };
        paint(Qt::white);
        page->show();
        auto task = AppUI::showModalBottomSheet(page, answerSheet);
        ModalOverlay* sheet = openOverlay();
        QVERIFY(sheet);
        const QPoint beside(10, 10); // above the panel, under the scrim
        const auto shownThere = [&] { return m_window->grab().toImage().pixelColor(beside); };
        // The comparison uses a pixel that both the scrim and the page cover, and it is taken only
        // after slideProgress reaches 1.0.
        QTRY_COMPARE(sheet->slideProgress(), 1.0);
        const QColor whiteUnderScrim = shownThere();
        paint(Qt::blue);
        // The poll waits for the repaint, and the blue check below still holds when the scrim
        // darkens the colour.
        QTRY_VERIFY(shownThere() != whiteUnderScrim);
        QVERIFY(shownThere().blue() > shownThere().red());
        sheet->dismiss();
        QCoro::waitFor(std::move(task));
    }

    // While the panel slides in, Qt moves its pixels instead of painting it again: what the window shows (its
    // backing store) must be what painting it all afresh gives, the panel's content where the panel is now
    // and the scrim around it at its present darkness.
    void slidingPanelShowsWhatAFreshPaintShows_data() {
        QTest::addColumn<bool>("dialog");
        QTest::newRow("bottom sheet") << false;
        QTest::newRow("dialog") << true;
    }
    void slidingPanelShowsWhatAFreshPaintShows() {
        QFETCH(bool, dialog);
        auto* page = new QWidget(m_window.get());
        page->setGeometry(m_window->rect());
        auto* layout = new QVBoxLayout(page);
        for (int i = 0; i < 12; ++i)
            layout->addWidget(new QLabel(u"Riga %1 della pagina sotto"_s.arg(i), page));
        page->show();
        auto task =
            dialog ? AppUI::showDialog(page, answerSheet) : AppUI::showModalBottomSheet(page, answerSheet);
        ModalOverlay* sheet = openOverlay();
        QVERIFY(sheet);
        QVERIFY(sheet->isSliding());
        // Stopping the animation keeps it from overwriting the progress values that the loop sets
        // by hand.
        sheet->findChild<QPropertyAnimation*>()->stop();
        for (const qreal progress : {0.2, 0.45, 0.7, 0.9}) {
            sheet->setProperty("slideProgress", progress);
            // Several rounds of event processing let the queued updates reach the backing store
            // before it is read.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            // Both images are converted to RGB32 so that a difference in pixel format cannot fail
            // the comparison. The backing store image is cropped to the window rect in case its
            // buffer is larger.
            const QImage shown =
                m_window->backingStore()->handle()->toImage().convertToFormat(QImage::Format_RGB32);
            const QImage fresh = m_window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shown.copy(m_window->rect()), fresh);
        }
        sheet->dismiss();
        QCoro::waitFor(std::move(task));
    }

    void clickInsidePanelKeepsSheetOpen() {
        auto task = AppUI::showModalBottomSheet(m_window.get(), answerSheet);
        ModalOverlay* sheet = openOverlay();
        QVERIFY(sheet);
        // The point is 5 px in from the panel's bottom-left corner: inside the panel and away from
        // the top-right close button.
        QTest::mouseClick(sheet->panel(), Qt::LeftButton, {}, QPoint(5, sheet->panel()->height() - 5));
        QVERIFY(!sheet->isClosing());
        sheet->closeWith(u"done"_s);
        QCOMPARE(QCoro::waitFor(std::move(task))->toString(), u"done"_s);
    }

    void closingTheWindowEndsTheWait() {
        auto task = AppUI::showModalBottomSheet(m_window.get(), answerSheet);
        QVERIFY(openOverlay());
        // Destroying the window takes the overlay with it; the task must still finish, and with an
        // empty optional.
        m_window.reset();
        QCOMPARE(QCoro::waitFor(std::move(task)), std::optional<QVariant>());
    }

    void confirmDialog_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("expected");
        QTest::newRow("confirm") << u"confirmDialogConfirmButton"_s << true;
        QTest::newRow("cancel") << u"confirmDialogCancelButton"_s << false;
        QTest::newRow("escape") << u"escape"_s << false;
    }
    void confirmDialog() {
        QFETCH(QString, action);
        QFETCH(bool, expected);
        auto task = AppUI::showConfirmDialog(m_window.get(), {.title = u"Eliminare?"_s,
                                                              .text = u"L'operazione è definitiva."_s,
                                                              .confirmLabel = u"Elimina"_s});
        ModalOverlay* dialog = openOverlay();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>(u"confirmDialogTitleLabel"_s)->text(), u"Eliminare?"_s);
        QCOMPARE(dialog->findChild<QLabel*>(u"confirmDialogTextLabel"_s)->text(),
                 u"L'operazione è definitiva."_s);
        QCOMPARE(dialog->findChild<QPushButton*>(u"confirmDialogCancelButton"_s)->text(), u"Annulla"_s);
        auto* confirm = dialog->findChild<QPushButton*>(u"confirmDialogConfirmButton"_s);
        QCOMPARE(confirm->text(), u"Elimina"_s);
        QCOMPARE(confirm->property("variant").toString(), u"danger"_s);
        if (action == u"escape"_s)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QPushButton*>(action), Qt::LeftButton);
        QCOMPARE(QCoro::waitFor(std::move(task)), expected);
    }

    void stackedOverlaysCloseTopFirst() {
        auto first = AppUI::showModalBottomSheet(m_window.get(), answerSheet);
        ModalOverlay* bottom = AppUI::topmostOverlay(m_window.get());
        auto second = AppUI::showConfirmDialog(
            bottom->content(),
            {.title = u"Sicuro?"_s, .text = u"Testo"_s, .confirmLabel = u"Sì"_s, .destructive = false});
        ModalOverlay* top = AppUI::topmostOverlay(m_window.get());
        QVERIFY(top != bottom);
        // Escape goes to the top overlay only; the sheet below must stay open and become topmost
        // again.
        QTest::keyClick(top, Qt::Key_Escape);
        QCOMPARE(QCoro::waitFor(std::move(second)), false);
        QVERIFY(!bottom->isClosing());
        QCOMPARE(AppUI::topmostOverlay(m_window.get()), bottom);
        bottom->dismiss();
        QVERIFY(!QCoro::waitFor(std::move(first)).has_value());
    }
};

PIMBROOK_TEST_CLASS(ModalOverlayTest)
#include "test_modal_overlay.moc"
