#pragma once

// What the tests of the administrator's class and children pages share: rows to seed, what the server
// holds, and widgets found as a person finds them (by visible text or accessible name).

#include "admin_fixture.h"
#include "widgets/menu_button.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace admintest {

inline QJsonObject classRow(const QString& id, const QString& school, const QString& name, qint64 colour,
                            std::optional<int> iconCode = std::nullopt) {
    QJsonObject row{{u"id"_s, id}, {u"school_id"_s, school}, {u"name"_s, name}, {u"color"_s, colour}};
    if (iconCode) row.insert(u"icon_code"_s, *iconCode);
    if (iconCode) row.insert(u"icon_family"_s, u"MaterialIcons"_s);
    return row;
}

inline QJsonObject kidRow(const QString& id, const QString& school, const QString& parent,
                          const QString& classId, const QString& first, const QString& last,
                          const QString& gender = u"F"_s) {
    QJsonObject row{{u"id"_s, id},
                    {u"school_id"_s, school},
                    {u"parent_id"_s, parent},
                    {u"first_name"_s, first},
                    {u"last_name"_s, last},
                    {u"gender"_s, gender},
                    {u"date_of_birth"_s, u"2021-03-05"_s}};
    row.insert(u"assigned_class_id"_s,
               classId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(classId));
    return row;
}

// Child id → its class id ("" for none), as the server holds them, for the ids asked.
inline QMap<QString, QString> classesOf(testsupport::TestServer& server, const QStringList& ids) {
    QMap<QString, QString> classes;
    for (const auto& row : server.rows(u"children"_s)) {
        const QJsonObject child = row.toObject();
        const QString id = child.value(u"id"_s).toString();
        if (ids.contains(id)) classes.insert(id, child.value(u"assigned_class_id"_s).toString());
    }
    return classes;
}

inline QJsonObject rowOf(testsupport::TestServer& server, const QString& table, const QString& id) {
    const QJsonArray rows = server.rows(table, u"id=eq."_s + id);
    return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
}

// The visible texts of the labels under `root` with that object name, in creation order.
inline QStringList texts(const QWidget* root, const QString& name) {
    QStringList found;
    if (!root) return found;
    for (const QLabel* label : root->findChildren<QLabel*>(name))
        if (label->isVisibleTo(root->window())) found.append(label->text());
    return found;
}

// The name a screen reader says: the one set, or a button's text when its name follows its text.
inline QString spokenName(QWidget* widget) {
    if (!widget->accessibleName().isEmpty() || !qobject_cast<QAbstractButton*>(widget))
        return widget->accessibleName();
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(widget);
    return spoken ? spoken->text(QAccessible::Name) : QString();
}

// The first visible widget under `root` whose accessible name is `name`.
template <typename T = QWidget> T* named(const QWidget* root, const QString& name) {
    if (!root) return nullptr;
    for (T* widget : root->findChildren<T*>())
        if (spokenName(widget) == name && widget->isVisibleTo(root->window())) return widget;
    return nullptr;
}

// A visible push button of the window by object name (the dialogs' buttons).
inline QPushButton* windowButton(QWidget* window, const QString& name) {
    for (auto* button : window->findChildren<QPushButton*>(name))
        if (button->isVisible()) return button;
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

} // namespace admintest
