#pragma once

// The role a screen reader announces for a plain widget that stands for more than a panel (a dialog, a
// set of pages, a card that opens something). For widgets derived directly from QWidget only: a Qt control
// keeps its own accessibility, which knows its state and actions.

#include <QAccessible>

class QWidget;

void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// A card or row that opens something: announced as a push button whose press action calls the widget's
// `click()` slot, or sends it Enter when it has none (so it does what a mouse click or Enter does). Its name
// and description stay the widget's accessibleName and accessibleDescription. `pressable = false` takes the
// button back.
void setAccessibleButton(QWidget* widget, bool pressable = true);
