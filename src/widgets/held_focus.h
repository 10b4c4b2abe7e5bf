#pragma once

// The keyboard focus across a write that disables the control pressed. Qt moves the focus off a control
// as it is disabled, to the next one that takes it or to nothing when the form around it is disabled too;
// enabled again, the control does not get it back, so Escape and Tab would reach nothing after a failed
// save. Held before the disabling, the focus is given back afterwards, unless the person has put it
// somewhere else meanwhile.
//
//   HeldFocus held(button);     // before the controls are disabled
//   button->setEnabled(false);
//   held.noteMoved();
//   … the write …
//   button->setEnabled(true);
//   held.giveBack();

#include <QPointer>
#include <QWidget>

class HeldFocus {
public:
    // Holds the focus when it is on `scope` or inside it.
    explicit HeldFocus(QWidget* scope);
    // Where the disabling put the focus.
    void noteMoved();
    // The focus back on the control that had it, if it is still where the disabling put it.
    void giveBack();

private:
    QPointer<QWidget> m_held;
    QPointer<QWidget> m_movedTo;
    bool m_moved = false;
};
