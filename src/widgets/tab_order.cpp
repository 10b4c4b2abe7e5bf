/*
 * Moves the tab stops of a widget made late back to where the widget stands. tabInPlace finds the
 * last stop before the widget in its window's focus chain, then links each of the widget's own
 * stops after that one, in order.
 */
#include "widgets/tab_order.h"

#include <QWidget>

namespace {

bool isTabStop(const QWidget* widget) {
    // A widget whose focus goes to a proxy is stood for by the proxy.
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

} // namespace

QList<QWidget*> tabStops(QWidget* widget) {
    QList<QWidget*> stops;
    if (isTabStop(widget)) stops.append(widget);
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (isTabStop(child)) stops.append(child);
    return stops;
}

QWidget* stopBefore(QWidget* widget) {
    // Walks backwards and gives up on wrapping round to `widget`. Stops inside `widget` are
    // skipped because they are the ones being moved.
    for (QWidget* before = widget->previousInFocusChain(); before && before != widget;
         before = before->previousInFocusChain())
        if (isTabStop(before) && !widget->isAncestorOf(before)) return before;
    return nullptr;
}

void tabInPlace(QWidget* widget) {
    QWidget* previous = stopBefore(widget);
    for (QWidget* stop : tabStops(widget)) {
        if (previous) QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}
