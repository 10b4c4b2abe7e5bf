#pragma once

// The role a screen reader announces for a plain widget that stands for more than a panel (a dialog, a
// set of pages). For widgets derived directly from QWidget only: a Qt control keeps its own
// accessibility, which knows its state and actions.

#include <QAccessible>

class QWidget;

void setAccessibleRole(QWidget* widget, QAccessible::Role role);
