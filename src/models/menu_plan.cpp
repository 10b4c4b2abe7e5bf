/*
 * Converts canteen menu plans and their per-weekday dishes between rows and records.
 * MenuPlan::fromJson reads the header columns, then hands each weekly_schedule entry to
 * DailyMenuPlan::fromJson, which reads camel-case keys with defaults. toJson writes the map back
 * out in key order. Schedule keys are copied as stored, with no check that they name weekdays.
 */
#include "models/menu_plan.h"

#include "models/iso_date_time.h"
#include "models/json_reader.h"

using namespace Qt::StringLiterals;

DailyMenuPlan DailyMenuPlan::fromJson(const QJsonObject& object) {
    // The dotted table name makes an error inside a day read as
    // "canteen_menu_plans.weekly_schedule.breakfast: not text".
    const models::JsonReader r(object, u"canteen_menu_plans.weekly_schedule"_s);
    DailyMenuPlan day;
    day.breakfast = r.text(u"breakfast"_s, QString());
    day.firstCourse = r.text(u"firstCourse"_s, QString());
    day.secondCourse = r.text(u"secondCourse"_s, QString());
    day.sideDish = r.text(u"sideDish"_s, QString());
    day.hasBread = r.flag(u"hasBread"_s, false);
    day.fruitOrDessert = r.text(u"fruitOrDessert"_s, QString());
    return day;
}

QJsonObject DailyMenuPlan::toJson() const {
    return QJsonObject{
        {u"breakfast"_s, breakfast}, {u"firstCourse"_s, firstCourse}, {u"secondCourse"_s, secondCourse},
        {u"sideDish"_s, sideDish},   {u"hasBread"_s, hasBread},       {u"fruitOrDessert"_s, fruitOrDessert},
    };
}

MenuPlan MenuPlan::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, u"canteen_menu_plans"_s);
    MenuPlan plan;
    plan.id = r.requiredText(u"id"_s);
    plan.schoolId = r.requiredText(u"school_id"_s);
    // Dates read as local midnight of the stored day.
    plan.validFrom = r.requiredDateTime(u"valid_from"_s).date();
    plan.validUntil = r.requiredDateTime(u"valid_until"_s).date();
    // An absent or null schedule leaves the map empty; a present one that is not an object throws.
    if (const auto schedule = r.optionalObject(u"weekly_schedule"_s)) {
        for (auto it = schedule->constBegin(); it != schedule->constEnd(); ++it) {
            // Any day that is not an object, null included, fails the whole plan.
            if (!it.value().isObject())
                r.fail(u"weekly_schedule"_s, u"day "_s + it.key() + u" not an object"_s);
            plan.weeklySchedule.insert(it.key(), DailyMenuPlan::fromJson(it.value().toObject()));
        }
    }
    return plan;
}

QJsonObject MenuPlan::toJson() const {
    QJsonObject schedule;
    for (auto it = weeklySchedule.cbegin(); it != weeklySchedule.cend(); ++it)
        schedule.insert(it.key(), it->toJson());
    return QJsonObject{
        {u"id"_s, id},
        {u"school_id"_s, schoolId},
        {u"valid_from"_s, models::toDateText(validFrom)},
        {u"valid_until"_s, models::toDateText(validUntil)},
        {u"weekly_schedule"_s, schedule},
    };
}
