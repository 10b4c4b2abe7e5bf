/*
 * Remembers the widget inside a scope that had the keyboard focus before controls were disabled
 * and where Qt then moved the focus, and returns it only if nobody moved it since.
 */
#include "widgets/held_focus.h"

#include <QApplication>

HeldFocus::HeldFocus(QWidget* scope) {
    QWidget* focused = QApplication::focusWidget();
    if (scope && focused && (focused == scope || scope->isAncestorOf(focused))) m_held = focused;
}

void HeldFocus::noteMoved() {
    m_movedTo = QApplication::focusWidget();
    m_moved = true;
}

void HeldFocus::giveBack() {
    // Nothing is given back unless noteMoved ran and the held widget can take focus again.
    if (!m_held || !m_moved || !m_held->isEnabled() || !m_held->isVisible()) return;
    QWidget* now = QApplication::focusWidget();
    if (now == m_held) return;
    // A focus the person moved meanwhile stays where they put it.
    if (now && now != m_movedTo.data()) return;
    m_held->setFocus(Qt::OtherFocusReason);
}
