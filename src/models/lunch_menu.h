#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

// The menu of one dated day: a `canteen_menus` row, which the application only reads.
struct LunchMenu {
    QString id;
    QDateTime date;
    QString breakfast;
    QString firstCourse;
    QString secondCourse;
    QString sideDish;
    bool hasBread = false;
    QString fruitOrDessert;

    static LunchMenu fromJson(const QJsonObject& row);

    bool operator==(const LunchMenu&) const = default;
};

Q_DECLARE_METATYPE(LunchMenu)
