// Keys and mouse on a desktop: Enter and Escape in dialogs, sheets and on focused buttons, where the focus
// starts in an overlay, the time picker's Tab order, the back key and mouse button on a pushed page, and the
// wheel over combo and spin boxes that do not have the focus.

#include "overlay_window.h"
#include "router/router.h"
#include "router/router_view.h"
#include "state/provider_container.h"
#include "test_registry.h"
#include "widgets/app_ui.h"
#include "widgets/date_pickers.h"
#include "widgets/desktop_input.h"
#include "widgets/page_scaffold.h"
#include "widgets/screen_context.h"
#include "widgets/sheet_scaffold.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using testsupport::press;

namespace {

// A sheet with a one-line field, a multi-line field, a plain button and a default save button.
QWidget* noteSheet(ModalOverlay& sheet) {
    auto* box = new QWidget;
    // SheetScaffold puts the title and subtitle in the box; sheetKeys later finds them as
    // sheetTitleLabel and sheetSubtitleLabel, and the overlay takes the title as its accessible
    // name.
    SheetScaffold scaffold(box, u"Nuova nota"_s, u"Scrivi qualcosa"_s);
    auto* name = new QLineEdit(box);
    name->setObjectName(u"nameLineEdit"_s);
    auto* notes = new QPlainTextEdit(box);
    notes->setObjectName(u"notesTextEdit"_s);
    // With this set, Tab moves the focus out of the field instead of typing a tab, but Return
    // still inserts a line break: the sheetKeys "open" row expects the text to be exactly one
    // newline afterwards.
    notes->setTabChangesFocus(true);
    auto* other = new QPushButton(u"Altro"_s, box);
    other->setObjectName(u"otherButton"_s);
    auto* save = new QPushButton(u"Salva"_s, box);
    save->setObjectName(u"saveButton"_s);
    // Being the default button is what lets Return in the one-line name field end in "saved"
    // rather than doing nothing.
    save->setDefault(true);
    // The column keeps this order, which is also the order the sheet's widgets are laid out in.
    for (QWidget* w : QList<QWidget*>{name, notes, other, save})
        scaffold.column()->addWidget(w);
    // The connection's context is the sheet, so it is dropped with the sheet and the lambda's
    // reference to it is not used after the sheet has gone. Each button closes with its own
    // string, which outcome() turns into the row's expected text.
    QObject::connect(other, &QPushButton::clicked, &sheet, [&sheet] { sheet.closeWith(u"other"_s); });
    QObject::connect(save, &QPushButton::clicked, &sheet, [&sheet] { sheet.closeWith(u"saved"_s); });
    return box;
}

// A wheel turn (one notch towards the bottom) over `widget`, as the window system delivers it.
void turnWheel(QWidget* widget) {
    // Converting to QRectF keeps the exact middle of the widget, including half pixels, in the
    // widget's own coordinates.
    const QPointF at = QRectF(widget->rect()).center();
    // The pixel delta is left empty, so only the angle delta carries the turn: 120 eighths of a
    // degree is one notch, and negative y is towards the bottom. The remaining arguments say no
    // mouse button, no modifier, no scroll phase and no inverted scrolling.
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // QApplication::sendEvent alone delivers the event as not spontaneous; setting the flag makes
    // spontaneous() report it as coming from the window system.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(widget, &wheel);
}

// An empty optional means the overlay closed without a value and maps to "dismissed"; otherwise
// the string given to closeWith comes back ("saved", "other", "annullato"), so test rows can
// compare plain strings.
QString outcome(const std::optional<QVariant>& value) {
    return value ? value->toString() : u"dismissed"_s;
}

class BackPage : public QWidget {
    Q_OBJECT

public:
    // A pushed page titled "Dettaglio" whose back arrow is on or off per row, with one line edit
    // as its body so the test has a text field to put the focus in.
    BackPage(const ScreenContext& context, bool backArrow) {
        PageScaffold scaffold(this, u"Dettaglio"_s, context, {.backArrow = backArrow});
        auto* field = new QLineEdit(this);
        field->setObjectName(u"pageLineEdit"_s);
        scaffold.setBody(field);
    }
};

} // namespace

// init() opens a fresh shown, active window and cleanup() destroys it, so each test and data row
// starts with no overlay left from the previous one.
class DesktopKeysTest : public testsupport::OverlayWindowTest {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Installed twice on purpose: isInstalled() must still hold, and the key tests below
        // behave as they would after a single install.
        desktop_input::install();
        desktop_input::install(); // a second call changes nothing
        QVERIFY(desktop_input::isInstalled());
    }
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    // An empty focus name keeps the focus where the dialog put it; otherwise that overlay child is
    // focused before the key. Keys are stored as int and cast back to Qt::Key when pressed.
    void confirmDialogKeys_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("Enter as it opens confirms") << QString() << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter confirms") << QString() << int(Qt::Key_Enter) << true;
        QTest::newRow("Enter on the focused Annulla cancels")
            << u"confirmDialogCancelButton"_s << int(Qt::Key_Return) << false;
        QTest::newRow("Escape cancels") << QString() << int(Qt::Key_Escape) << false;
        QTest::newRow("Escape from the confirm button cancels")
            << u"confirmDialogConfirmButton"_s << int(Qt::Key_Escape) << false;
    }
    void confirmDialogKeys() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, confirmed);
        // The dialog is on screen as soon as the call returns, before its task is awaited, which
        // is why overlay() can be checked on the next line.
        auto task = AppUI::showConfirmDialog(
            m_window.get(),
            {.title = u"Elimina Evento"_s, .text = u"Sei sicuro?"_s, .confirmLabel = u"Elimina"_s});
        QVERIFY(overlay());
        // Named by its title; the focus starts on the confirm button (nothing to type).
        QCOMPARE(overlay()->accessibleName(), u"Elimina Evento"_s);
        QCOMPARE(QApplication::focusWidget(), inOverlay(u"confirmDialogConfirmButton"_s));
        // TabFocusReason moves the focus the way the keyboard would.
        if (!focus.isEmpty()) inOverlay(focus)->setFocus(Qt::TabFocusReason);
        // A keypad Enter arrives with KeypadModifier on a real keyboard, so the keypad row sends
        // it the same way.
        press(m_window.get(), Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // waitFor runs the event loop until the dialog's task finishes; true means the confirm
        // button ended it.
        QCOMPARE(QCoro::waitFor(std::move(task)), confirmed);
    }

    void sheetKeys_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Enter in a one-line field saves")
            << u"nameLineEdit"_s << int(Qt::Key_Return) << u"saved"_s;
        QTest::newRow("Enter on a focused button presses it")
            << u"otherButton"_s << int(Qt::Key_Return) << u"other"_s;
        QTest::newRow("Enter in a multi-line field adds a line")
            << u"notesTextEdit"_s << int(Qt::Key_Return) << u"open"_s;
        QTest::newRow("Escape from a multi-line field closes")
            << u"notesTextEdit"_s << int(Qt::Key_Escape) << u"dismissed"_s;
        QTest::newRow("Escape from a button closes")
            << u"otherButton"_s << int(Qt::Key_Escape) << u"dismissed"_s;
    }
    void sheetKeys() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, expected);
        // noteSheet builds the sheet's content; the task yields the string passed to closeWith, or
        // nothing when the sheet is dismissed.
        auto task = AppUI::showModalBottomSheet(m_window.get(), noteSheet);
        QVERIFY(overlay());
        // The first field has the focus, so the first keystrokes are not lost.
        QCOMPARE(QApplication::focusWidget(), inOverlay(u"nameLineEdit"_s));
        QCOMPARE(overlay()->accessibleName(), u"Nuova nota"_s);
        QCOMPARE(inOverlay<QLabel>(u"sheetTitleLabel"_s)->text(), u"Nuova nota"_s);
        QCOMPARE(inOverlay<QLabel>(u"sheetSubtitleLabel"_s)->text(), u"Scrivi qualcosa"_s);

        inOverlay(focus)->setFocus(Qt::TabFocusReason);
        press(m_window.get(), Qt::Key(key));
        // In the "open" row the sheet must stay open with a newline typed, so the test dismisses
        // it itself; otherwise waitFor would never return.
        if (expected == u"open"_s) {
            QVERIFY(!overlay()->isClosing());
            QCOMPARE(inOverlay<QPlainTextEdit>(u"notesTextEdit"_s)->toPlainText(), u"\n"_s);
            overlay()->dismiss();
            QCOMPARE(outcome(QCoro::waitFor(std::move(task))), u"dismissed"_s);
            return;
        }
        QCOMPARE(outcome(QCoro::waitFor(std::move(task))), expected);
    }

    // What Escape and a tap beside it do with each kind of dialog.
    void escapeAndTapBeside_data() {
        QTest::addColumn<bool>("dismissible");
        // -1 leaves escapeCloses unset so the dialog follows `dismissible`; 1 sets it to true, and
        // 0 would set it to false.
        QTest::addColumn<int>("escapeCloses"); // -1: as `dismissible`
        QTest::addColumn<bool>("closedByTap");
        QTest::addColumn<bool>("closedByEscape");
        QTest::newRow("an ordinary dialog") << true << -1 << true << true;
        QTest::newRow("not closed by a tap beside it, by Escape yes") << false << 1 << false << true;
        QTest::newRow("closed by neither (a required update)") << false << -1 << false << false;
    }
    void escapeAndTapBeside() {
        QFETCH(bool, dismissible);
        QFETCH(int, escapeCloses);
        QFETCH(bool, closedByTap);
        QFETCH(bool, closedByEscape);
        const auto build = [](ModalOverlay&) -> QWidget* {
            auto* box = new QLabel(u"Testo"_s);
            box->setMinimumSize(200, 100);
            return box;
        };
        auto task = AppUI::showDialog(
            m_window.get(), build,
            {.width = 300,
             .dismissible = dismissible,
             .escapeCloses = escapeCloses < 0 ? std::nullopt : std::optional(escapeCloses == 1)});
        // A QPointer, because a dialog that closes may be deleted before the checks run.
        QPointer<ModalOverlay> dialog = overlay();
        QVERIFY(dialog);
        // A dialog counts as closed when it is gone or already in its closing step.
        const auto closed = [&dialog] { return !dialog || dialog->isClosing(); };
        // The click lands in the overlay's top-left corner, at (5,5), which is the "tap beside"
        // the 300-wide content.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(closed(), closedByTap);
        // Escape is tried only on a dialog the tap left open, so each row tests each way of
        // closing on its own.
        if (!closedByTap) {
            press(m_window.get(), Qt::Key_Escape);
            QCOMPARE(closed(), closedByEscape);
        }
        // A dialog still open is dismissed so the task can finish; in every row the result must
        // then be empty.
        if (!closed()) dialog->dismiss();
        QVERIFY(!QCoro::waitFor(std::move(task)).has_value());
    }

    // Escape presses the content's own "Annulla", so a dialog that refuses to close while it works (the
    // button off) is not closed by the key either.
    void escapeFollowsTheCancelButton() {
        QPointer<QPushButton> cancel;
        // The builder stores the cancel button in the QPointer so the test can switch it off and
        // on from outside the dialog.
        auto task = AppUI::showDialog(m_window.get(), [&cancel](ModalOverlay& dialog) -> QWidget* {
            auto* box = new QWidget;
            auto* column = new QVBoxLayout(box);
            cancel = new QPushButton(u"Annulla"_s, box);
            // Marks this button as the one Escape presses, rather than Escape dismissing the
            // overlay directly.
            ModalOverlay::markCancelButton(cancel);
            column->addWidget(cancel);
            QObject::connect(cancel, &QPushButton::clicked, &dialog,
                             [&dialog] { dialog.closeWith(u"annullato"_s); });
            return box;
        });
        // With the button off, Escape must leave the dialog open.
        cancel->setEnabled(false);
        press(m_window.get(), Qt::Key_Escape);
        QVERIFY(overlay() && !overlay()->isClosing());
        cancel->setEnabled(true);
        press(m_window.get(), Qt::Key_Escape);
        // The result is "annullato", not "dismissed", which shows Escape went through the button's
        // clicked signal.
        QCOMPARE(outcome(QCoro::waitFor(std::move(task))), u"annullato"_s);
    }

    // Outside any dialog too, Enter presses the focused button; a check box is left to Space.
    void enterOnAFocusedButton_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("presses");
        QTest::newRow("push button") << u"push"_s << 1;
        QTest::newRow("tool button") << u"tool"_s << 1;
        QTest::newRow("check box") << u"check"_s << 0;
    }
    void enterOnAFocusedButton() {
        QFETCH(QString, kind);
        QFETCH(int, presses);
        // The layout is put straight on the test window, with a line edit under the button so
        // there is a second widget that could hold the focus.
        auto* layout = new QVBoxLayout(m_window.get());
        QAbstractButton* button =
            kind == u"push"_s   ? static_cast<QAbstractButton*>(new QPushButton(u"Apri"_s))
            : kind == u"tool"_s ? static_cast<QAbstractButton*>(new QToolButton)
                                : static_cast<QAbstractButton*>(new QCheckBox(u"Mensa"_s));
        // Gives all three kinds of button the same focus policy, so setFocus() behaves alike for
        // each.
        button->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(button);
        layout->addWidget(new QLineEdit);
        // Shown explicitly because the window was already visible when these children were added.
        button->show();
        QTRY_VERIFY(button->isVisible());
        int clicked = 0;
        connect(button, &QAbstractButton::clicked, this, [&clicked] { ++clicked; });
        button->setFocus();
        QVERIFY(button->hasFocus());
        press(m_window.get(), Qt::Key_Return);
        QCOMPARE(clicked, presses);
        // Return must neither click the check box nor toggle it; only Space is left to do that.
        if (kind == u"check"_s) QVERIFY(!button->isChecked());
    }

    // The time picker opens on the hour; Tab and Shift+Tab go round hour, minutes and the two buttons.
    void timePickerFocusAndTabOrder_data() {
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QStringList>("order");
        // Starting from the hour, Tab visits minutes, Annulla, OK and then wraps back to the hour;
        // Shift+Tab walks the same ring the other way.
        QTest::newRow("Tab") << false
                             << QStringList{u"minuteSpinBox"_s, u"pickerCancelButton"_s, u"pickerOkButton"_s,
                                            u"hourSpinBox"_s};
        QTest::newRow("Shift+Tab") << true
                                   << QStringList{u"pickerOkButton"_s, u"pickerCancelButton"_s,
                                                  u"minuteSpinBox"_s, u"hourSpinBox"_s};
    }
    void timePickerFocusAndTabOrder() {
        QFETCH(bool, backwards);
        QFETCH(QStringList, order);
        // Starts at 7:05; the expected focus sequences start at the hour field.
        auto task = TimePicker::pick(m_window.get(), QTime(7, 5));
        QVERIFY(overlay());
        QCOMPARE(overlay()->accessibleName(), u"Seleziona ora"_s);
        const QStringList names{u"hourSpinBox"_s, u"minuteSpinBox"_s, u"pickerCancelButton"_s,
                                u"pickerOkButton"_s};
        // Returns the first of the four picker widgets that has the focus; if none has it, the
        // focused widget's own name or "nothing", so a wrong stop shows up by name in the failure
        // message.
        const auto focused = [&]() -> QString {
            for (const QString& name : names)
                if (inOverlay(name)->hasFocus()) return name;
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : u"nothing"_s;
        };
        QCOMPARE(focused(), u"hourSpinBox"_s);
        QStringList visited;
        // One key press per expected stop; the last press must land back on the starting field.
        for (int i = 0; i < order.size(); ++i) {
            press(m_window.get(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                  backwards ? Qt::ShiftModifier : Qt::NoModifier);
            visited.append(focused());
        }
        QCOMPARE(visited, order);
        overlay()->dismiss();
        QVERIFY(!QCoro::waitFor(std::move(task)).has_value());
    }

    // Typed into the fields and confirmed with Enter from the minutes, without the mouse.
    void timePickerByKeyboardAlone() {
        auto task = TimePicker::pick(m_window.get(), QTime(7, 5));
        QVERIFY(overlay());
        press(m_window.get(), Qt::Key_Up); // 08
        press(m_window.get(), Qt::Key_Tab);
        QVERIFY(inOverlay(u"minuteSpinBox"_s)->hasFocus());
        press(m_window.get(), Qt::Key_Down); // 04
        // Return from the minute field confirms the picker with the edited values, 8 hours and 4
        // minutes.
        press(m_window.get(), Qt::Key_Return);
        QCOMPARE(QCoro::waitFor(std::move(task)), std::optional<QTime>(QTime(8, 4)));
    }

    void overlayIsNamedByItsTitle_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("date picker") << u"date"_s << u"Seleziona data"_s;
        QTest::newRow("date range picker") << u"range"_s << u"Periodo di chiusura"_s;
        QTest::newRow("a sheet without a title") << u"untitled"_s << u"Pannello"_s;
    }
    void overlayIsNamedByItsTitle() {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        if (kind == u"date"_s) {
            auto task = DatePicker::pick(m_window.get(), QDate(2025, 3, 4));
            QCOMPARE(overlay()->accessibleName(), name);
            overlay()->dismiss();
            QVERIFY(!QCoro::waitFor(std::move(task)));
        } else if (kind == u"range"_s) {
            // No initial range and an explicit title; that title becomes the overlay's accessible
            // name.
            auto task = DatePicker::pickRange(m_window.get(), std::nullopt, {}, {}, u"Periodo di chiusura"_s);
            QCOMPARE(overlay()->accessibleName(), name);
            overlay()->dismiss();
            QVERIFY(!QCoro::waitFor(std::move(task)));
        } else {
            // The sheet has no title, so the overlay must fall back to the name "Pannello".
            auto task =
                AppUI::showModalBottomSheet(m_window.get(), [](ModalOverlay&) { return new QLabel(u"x"_s); });
            QCOMPARE(overlay()->accessibleName(), name);
            overlay()->dismiss();
            QVERIFY(!QCoro::waitFor(std::move(task)));
        }
    }

    // Alt+Left and the mouse's back button do what the page's back arrow does; not on a page without one,
    // nor under a sheet.
    void backKeyAndMouseButton_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("backArrow");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<bool>("popped");
        QTest::newRow("Alt+Left") << u"key"_s << true << false << true;
        QTest::newRow("mouse back button") << u"mouse"_s << true << false << true;
        QTest::newRow("a page without a back arrow") << u"key"_s << false << false << false;
        QTest::newRow("a sheet over the page") << u"key"_s << true << true << false;
        QTest::newRow("the mouse under a sheet") << u"mouse"_s << true << true << false;
    }
    void backKeyAndMouseButton() {
        QFETCH(QString, how);
        QFETCH(bool, backArrow);
        QFETCH(bool, sheet);
        QFETCH(bool, popped);
        state::ProviderContainer container;
        // The route builder captures this pointer by reference and only runs on push, after it has
        // been set to the router below.
        Router* router = nullptr;
        // "/" is a plain root page and "page" is its child, so pushing "/page" shows a BackPage
        // and popping it returns to "/".
        Router shown(RouteTable{GoRoute{u"/"_s,
                                        [](const RouteState&) -> QWidget* { return new QWidget; },
                                        {GoRoute{u"page"_s,
                                                 [&](const RouteState&) -> QWidget* {
                                                     return new BackPage({container, *router}, backArrow);
                                                 }}}}},
                     u"/"_s);
        router = &shown;
        // Made after the router, so it goes first.
        QWidget window;
        window.resize(480, 800);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new RouterView(shown, &window));
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The push task is not awaited; QTRY_VERIFY waits until the page is the router's current
        // page.
        auto pushed = shown.push(u"/page"_s);
        Q_UNUSED(pushed)
        QTRY_VERIFY(qobject_cast<BackPage*>(shown.currentPage()));
        QWidget* page = shown.currentPage();
        QTRY_VERIFY(page->isVisible());
        // The focus sits in a text field, so Alt+Left has to work even while the focus is in a
        // field.
        page->findChild<QLineEdit*>(u"pageLineEdit"_s)->setFocus();
        std::optional<QCoro::Task<std::optional<QVariant>>> sheetTask;
        // The sheet is opened over the page only in the rows that expect the back action to be
        // blocked.
        if (sheet) sheetTask = AppUI::showModalBottomSheet(&window, noteSheet);
        ModalOverlay* over = AppUI::topmostOverlay(&window);

        if (how == u"key"_s) {
            press(&window, Qt::Key_Left, Qt::AltModifier);
        } else {
            // The back button is clicked on the sheet's panel when a sheet is open, otherwise in
            // the middle of the page.
            QWidget* under = over ? over->panel() : page;
            QTest::mouseClick(under, Qt::BackButton, {}, QRect(QPoint(), under->size()).center());
        }
        if (popped) {
            QTRY_COMPARE(shown.location(), u"/"_s);
        } else {
            // Waits 50 ms so that a pop happening late would still have shown up before the
            // location is checked as unchanged.
            QTest::qWait(50);
            QCOMPARE(shown.location(), u"/page"_s);
        }
        if (sheet) {
            // The back action must not close the sheet either; the test then dismisses it and
            // expects no value.
            QVERIFY(!over->isClosing()); // nor did it close the sheet
            over->dismiss();
            QVERIFY(!QCoro::waitFor(std::move(*sheetTask)).has_value());
        }
    }

    // The wheel over a combo or spin box without the focus scrolls the page and leaves the value; with the
    // focus it changes the value.
    void wheelOverUnfocusedBoxes_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("combo box") << u"combo"_s;
        QTest::newRow("spin box") << u"spin"_s;
    }
    void wheelOverUnfocusedBoxes() {
        QFETCH(QString, kind);
        // A scroll area with 3000 pixels of spacing below the two boxes, so a wheel turn that
        // reaches the page moves its scroll bar above 0.
        auto* scroll = new QScrollArea(m_window.get());
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* combo = new QComboBox(content);
        combo->addItems({u"Maschio"_s, u"Femmina"_s, u"Altro"_s});
        auto* spin = new QSpinBox(content);
        spin->setRange(0, 10);
        column->addWidget(combo);
        column->addWidget(spin);
        column->addSpacing(3000);
        scroll->setWidget(content);
        scroll->setWidgetResizable(true);
        scroll->resize(m_window->size());
        scroll->show();
        QWidget* box = kind == u"combo"_s ? static_cast<QWidget*>(combo) : spin;
        const auto value = [&] { return kind == u"combo"_s ? combo->currentIndex() : spin->value(); };
        // The spin box's text is what lies under the pointer.
        QWidget* under = kind == u"combo"_s ? box : box->findChild<QLineEdit*>();
        QVERIFY(under);
        QTRY_VERIFY(under->isVisible());

        // Without the focus, the turn must leave the value at its first entry (0), not give the
        // box the focus, and scroll the page.
        turnWheel(under);
        QCOMPARE(value(), 0);
        QVERIFY(!box->hasFocus());
        QVERIFY(scroll->verticalScrollBar()->value() > 0);

        // With the focus the box keeps its own wheel.
        box->setFocus();
        // Set to 5 so that one notch towards the bottom gives 4; for the combo box the same notch
        // moves from index 0 to 1.
        spin->setValue(5);
        turnWheel(box);
        QCOMPARE(value(), kind == u"combo"_s ? 1 : 4);
    }

    // A name that looks like markup is shown as typed; the app's own plain tips go to Qt unchanged.
    void toolTipsArePlainText_data() {
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("escaped");
        // The markup-like tip must be shown escaped, exactly as typed; the plain tip with "&" must
        // reach Qt unchanged.
        QTest::newRow("markup-like name") << u"Chiama <b>Anna</b>"_s << true;
        QTest::newRow("plain") << u"Chiama Anna & Marco"_s << false;
    }
    void toolTipsArePlainText() {
        QFETCH(QString, tip);
        QFETCH(bool, escaped);
        auto* button = new QPushButton(u"Chiama"_s, m_window.get());
        button->setToolTip(tip);
        button->show();
        QTRY_VERIFY(button->isVisible());
        const QPoint at = button->rect().center();
        // A tooltip help event is sent straight to the button instead of hovering over it with the
        // mouse.
        QHelpEvent help(QEvent::ToolTip, at, button->mapToGlobal(at));
        QApplication::sendEvent(button, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        // For the escaped row, the expected text is the tip converted from plain text with normal
        // white space.
        QCOMPARE(QToolTip::text(), escaped ? Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal) : tip);
        QCOMPARE(button->toolTip(), tip); // what a screen reader reads stays the text itself
        QToolTip::hideText();
    }
};

PIMBROOK_TEST_CLASS(DesktopKeysTest)
#include "test_desktop_keys.moc"
