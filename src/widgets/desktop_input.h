#pragma once

// The keys and mouse of a desktop, for every page at once: one application-wide event filter, installed
// once by the application root (install() again does nothing).
//  - Enter or Return on a focused button presses it (Qt's buttons take only Space outside a QDialog); on a
//    field of a dialog or sheet it reaches the overlay, which presses its default button (ModalOverlay).
//  - Escape with a dialog or sheet open goes to the topmost one (its cancel button, or closing it), whatever
//    control inside has the focus.
//  - Alt+Left and the mouse's back button press the back arrow of the page shown (a button marked with
//    markBackArrow), never while a dialog or sheet is open over it; Escape too on a full-screen viewer
//    (its close button marked with markCloseArrow), where nothing is typed that Escape could lose.
//  - The wheel over a combo box or spin box that does not have the focus scrolls what holds it, instead of
//    changing its value (nor does the wheel give them the focus).
//  - A tooltip is plain text, even one that looks like markup (a name typed as "<b>x</b>").
//  - A submit button (markSubmitButton; FormSave marks those it guards) ignores the second click of a
//    double click: one press, one write, even when the first write answered before the second click.

class QAbstractButton;
class QWidget;

namespace desktop_input {

void install();
bool isInstalled();

// `arrow` goes back from its page, as Alt+Left and the mouse's back button do.
void markBackArrow(QAbstractButton* arrow);
// `arrow` closes a full-screen viewer (a gallery, the scanner): Escape presses it as well.
void markCloseArrow(QAbstractButton* arrow);
// The shown, enabled back arrow in the window of `anyWidgetInWindow`, or nullptr.
QAbstractButton* backArrowOf(QWidget* anyWidgetInWindow);

// `button` sends a write: a double click on it is one press.
void markSubmitButton(QWidget* button);

// The first time `page` is shown, `target` takes the keyboard focus (unless something in the page already
// has it): typing and Tab then act on the page at once, with the focus ring where they act.
void focusOnFirstShow(QWidget* page, QWidget* target);

} // namespace desktop_input
