#pragma once

// What a screen reader needs from a page: every control a person can reach or click has a name. Walks
// a widget tree and lists the shown controls without one.

#include <QAbstractButton>
#include <QAccessible>
#include <QStringList>
#include <QWidget>

namespace a11ytest {

// Reached with Tab, or made to be clicked (a button, or a widget that shows the hand cursor).
inline bool isActionable(const QWidget* widget) {
    if (widget->focusPolicy() & Qt::TabFocus) return true;
    if (qobject_cast<const QAbstractButton*>(widget)) return true;
    return widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor;
}

inline QString accessibleName(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

// "Class#objectName" of the widget and its ancestors up to `root`, for a readable failure.
inline QString describe(const QWidget* widget, const QWidget* root) {
    QStringList parts;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        parts.prepend(QString::fromLatin1(w->metaObject()->className()) +
                      (w->objectName().isEmpty() ? QString() : u'#' + w->objectName()));
        if (w == root) break;
    }
    return parts.join(u" > ");
}

// The shown actionable widgets under `root` (itself included) without an accessible name.
inline QStringList unnamedControls(QWidget* root) {
    QStringList found;
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(root) && widget != root) continue;
        if (!isActionable(widget)) continue;
        if (accessibleName(widget).isEmpty()) found.append(describe(widget, root));
    }
    return found;
}

} // namespace a11ytest
