#pragma once

#include <QDate>
#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QString>

// The canteen menu of one weekday, stored with camel-case keys.
struct DailyMenuPlan {
    QString breakfast;
    QString firstCourse;
    QString secondCourse;
    QString sideDish;
    bool hasBread = false;
    QString fruitOrDessert;

    // Keys absent or null read as "" (dishes) or false (bread).
    static DailyMenuPlan fromJson(const QJsonObject& object);
    // All six keys.
    QJsonObject toJson() const;

    bool operator==(const DailyMenuPlan&) const = default;
};

// The school's menu for the weekdays of a range of dates: a `canteen_menu_plans` row. Its
// `weekly_schedule` is keyed "1" (Monday) to "5" (Friday); it is not the tenant's opening hours.
struct MenuPlan {
    QString id;
    QString schoolId;
    QDate validFrom;
    QDate validUntil;
    QMap<QString, DailyMenuPlan> weeklySchedule; // keys as stored

    static MenuPlan fromJson(const QJsonObject& row);
    // {id, school_id, valid_from, valid_until, weekly_schedule}, the dates as "yyyy-MM-dd".
    QJsonObject toJson() const;

    bool operator==(const MenuPlan&) const = default;
};

Q_DECLARE_METATYPE(DailyMenuPlan)
Q_DECLARE_METATYPE(MenuPlan)
