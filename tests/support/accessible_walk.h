#pragma once

// What a screen reader needs from a page: every control a person can reach or click has a name, and
// every one that a tap acts on can be pressed through the accessibility tree and says it is a button.
// Walks a widget tree and lists the shown controls that fall short.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <functional>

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

// Acted on by a click: a button, or a widget that shows the hand cursor. Qt's own input controls (fields,
// lists, tab bars, sliders) keep their own roles and actions, and are left out.
inline bool isTappable(const QWidget* widget) {
    if (qobject_cast<const QAbstractButton*>(widget)) return true;
    if (!widget->testAttribute(Qt::WA_SetCursor) || widget->cursor().shape() != Qt::PointingHandCursor)
        return false;
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
            qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
            qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            qobject_cast<const QComboBox*>(w) || qobject_cast<const QTabBar*>(w))
            return false;
    return true;
}

// Roles that a tap may carry: buttons of every kind, list items and tabs.
inline bool isPressableRole(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ListItem:
    case QAccessible::PageTab:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// The shown tappable widgets under `root` that a screen reader cannot press or does not call a button.
inline QStringList unpressableControls(QWidget* root) {
    QStringList found;
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(root) && widget != root) continue;
        // A disabled control takes no tap.
        if (!isTappable(widget) || !widget->isEnabled()) continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        const QStringList actions =
            iface && iface->actionInterface() ? iface->actionInterface()->actionNames() : QStringList();
        const bool presses = actions.contains(QAccessibleActionInterface::pressAction()) ||
                             actions.contains(QAccessibleActionInterface::toggleAction());
        if (!iface || !isPressableRole(iface->role()) || !presses)
            found.append(describe(widget, root) + QStringLiteral(" (role ") +
                         QString::number(iface ? iface->role() : -1) + u')');
    }
    return found;
}

// The shown drop-downs under `root` that no caption names. On Linux a combo box is spoken by its value
// ("Padre"); its caption reaches a screen reader only as a label beside it whose buddy it is.
inline QStringList uncaptionedDropDowns(QWidget* root) {
    QStringList found;
    for (QComboBox* box : root->findChildren<QComboBox*>()) {
        if (!box->isVisibleTo(root)) continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
        if (!iface || iface->relations(QAccessible::Label).isEmpty()) found.append(describe(box, root));
    }
    return found;
}

// Every name and description a screen reader reaches walking the accessibility tree down from `root`
// (shown parts only), in the tree's order.
inline QStringList spokenTexts(QWidget* root) {
    QStringList texts;
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
        if (!node || depth > 64 || node->state().invisible) return;
        for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description}) {
            const QString text = node->text(kind).trimmed();
            if (!text.isEmpty()) texts.append(text);
        }
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(root), 0);
    return texts;
}

// The texts of `wanted` that no name or description under `root` holds.
inline QStringList unspoken(QWidget* root, const QStringList& wanted) {
    const QStringList spoken = spokenTexts(root);
    QStringList missing;
    for (const QString& text : wanted)
        if (std::none_of(spoken.begin(), spoken.end(), [&](const QString& s) { return s.contains(text); }))
            missing.append(text);
    return missing;
}

} // namespace a11ytest
