#pragma once

// Tab order for widgets made after the page: a widget joins the focus chain at its window's end, so
// Tab would reach one made later after everything else.

#include <QList>

class QWidget;

// Where Tab stops in `widget`: itself and the widgets in it, in the order of its children.
QList<QWidget*> tabStops(QWidget* widget);

// The stop that comes before `widget` and all in it, in the focus chain of its window.
QWidget* stopBefore(QWidget* widget);

// Tab reaches the stops in `widget` where `widget` stands among its window's widgets.
void tabInPlace(QWidget* widget);
