/*
 * Reads a canteen menu row: the id and date are required, each dish defaults to an empty string,
 * and the bread flag defaults to false.
 */
#include "models/lunch_menu.h"

#include "models/json_reader.h"

using namespace Qt::StringLiterals;

LunchMenu LunchMenu::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, u"canteen_menus"_s);
    LunchMenu menu;
    menu.id = r.requiredText(u"id"_s);
    // Kept as a full local date-time, whereas MenuPlan keeps only the date.
    menu.date = r.requiredDateTime(u"date"_s);
    menu.breakfast = r.text(u"breakfast"_s, QString());
    menu.firstCourse = r.text(u"first_course"_s, QString());
    menu.secondCourse = r.text(u"second_course"_s, QString());
    menu.sideDish = r.text(u"side_dish"_s, QString());
    menu.hasBread = r.flag(u"has_bread"_s, false);
    menu.fruitOrDessert = r.text(u"fruit_or_dessert"_s, QString());
    return menu;
}
