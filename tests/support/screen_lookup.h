#pragma once

// Widgets found as a person finds them on screen (visible, by text or by the name a screen reader says),
// and what the server holds for one row, for the screen tests of every role.
//
//   QTRY_COMPARE(testsupport::texts(page, u"childNameLabel"_s), QStringList{u"Anna Rossi"_s});
//   QVERIFY(testsupport::chooseFromMenu(page, u"Azioni Anna"_s, u"Modifica"_s));

#include "screen_harness.h"
#include "widgets/app_ui.h"
#include "widgets/menu_button.h"
#include "widgets/modal_overlay.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTest>

namespace testsupport {

// The visible texts of the labels under `root` with that object name, in creation order.
inline QStringList texts(const QWidget* root, const QString& name) {
    QStringList found;
    if (!root) return found;
    for (const QLabel* label : root->findChildren<QLabel*>(name))
        if (label->isVisibleTo(root->window())) found.append(label->text());
    return found;
}

// What `labelText` reads when there is no such label, so that a missing label and an empty one differ.
inline const QString missingLabel = QStringLiteral("<missing>");

// The text of the first label under `root` with that object name, shown or not; `missingLabel` when there
// is none (or no root).
inline QString labelText(const QWidget* root, const QString& name) {
    const auto* label = root ? root->findChild<QLabel*>(name) : nullptr;
    return label ? label->text() : missingLabel;
}

// The name a screen reader says: the one set, or a button's text when its name follows its text.
inline QString spokenName(QWidget* widget) {
    if (!widget->accessibleName().isEmpty() || !qobject_cast<QAbstractButton*>(widget))
        return widget->accessibleName();
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(widget);
    return spoken ? spoken->text(QAccessible::Name) : QString();
}

// The first visible widget under `root` whose spoken name is `name`.
template <typename T = QWidget> T* named(const QWidget* root, const QString& name) {
    if (!root) return nullptr;
    for (T* widget : root->findChildren<T*>())
        if (spokenName(widget) == name && widget->isVisibleTo(root->window())) return widget;
    return nullptr;
}

// The shown push button under `root` with that object name (a dialog's), null when none is.
inline QPushButton* shownButton(const QWidget* root, const QString& name) {
    for (QPushButton* button : root->findChildren<QPushButton*>(name))
        if (button->isVisible()) return button;
    return nullptr;
}
inline QPushButton* shownButton(ScreenHarness& desk, const QString& name) {
    return shownButton(desk.window(), name);
}
// The button reading `text` on the overlay on top of the desk's window, null when there is none.
inline QPushButton* overlayButton(ScreenHarness& desk, const QString& text) {
    ModalOverlay* overlay = AppUI::topmostOverlay(desk.window());
    if (!overlay) return nullptr;
    for (QPushButton* button : overlay->findChildren<QPushButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

// Waits for the "⋮" named `menuName` under `root` and chooses its entry `label`, once; false when it
// does not come.
inline bool chooseFromMenu(const QWidget* root, const QString& menuName, const QString& label) {
    MenuButton* menu = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        menu = named<MenuButton>(root, menuName);
        return menu && menu->entry(label);
    });
    if (!shown) return false;
    menu->entry(label)->trigger();
    return true;
}

// The row of `table` with that id as the server holds it; empty when there is none.
inline QJsonObject rowOf(TestServer& server, const QString& table, const QString& id) {
    const QJsonArray rows = server.rows(table, u"id=eq."_s + id);
    return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
}

} // namespace testsupport
