#pragma once

// What the tests of the administrator's class and children pages share: rows to seed and what the server
// holds (widgets are found through screen_lookup.h).

#include "admin_fixture.h"
#include "screen_lookup.h"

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

using testsupport::chooseFromMenu;
using testsupport::named;
using testsupport::rowOf;
using testsupport::shownButton;
using testsupport::spokenName;
using testsupport::texts;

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

} // namespace admintest
