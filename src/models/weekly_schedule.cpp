/*
 * Reads and writes a school's weekly opening hours as JSON keyed by day number. It also supplies
 * the defaults the editors use when a day is switched on or a schedule starts fresh.
 * WeeklySchedule hands each day's object to DaySchedule::fromJson and DaySchedule::toJson.
 * defaultSchedule builds on DaySchedule::switched, so a new schedule and a day switched on share
 * the same 08:00 to 16:00 hours.
 */
#include "models/weekly_schedule.h"

#include "models/iso_date_time.h"
#include "models/json_reader.h"

using namespace Qt::StringLiterals;

DaySchedule DaySchedule::fromJson(const QJsonObject& object) {
    const models::JsonReader r(object, u"weekly_schedule"_s);
    DaySchedule day;
    // An absent is_open reads as closed.
    day.isOpen = r.flag(u"is_open"_s, false);
    day.startTime = r.timeOfDay(u"start_time"_s);
    day.endTime = r.timeOfDay(u"end_time"_s);
    return day;
}

QJsonObject DaySchedule::toJson() const {
    return QJsonObject{
        {u"is_open"_s, isOpen},
        {u"start_time"_s, models::hourMinuteOrNull(startTime)},
        {u"end_time"_s, models::hourMinuteOrNull(endTime)},
    };
}

DaySchedule DaySchedule::switched(bool open) {
    return open ? DaySchedule{true, QTime(8, 0), QTime(16, 0)} : DaySchedule{};
}

QString DaySchedule::timeText(const std::optional<QTime>& time) {
    return time ? models::toHourMinuteText(*time) : u"--:--"_s;
}

QTime DaySchedule::pickerStart(const std::optional<QTime>& time) {
    return time.value_or(QTime(8, 0));
}

WeeklySchedule WeeklySchedule::fromJson(const QJsonObject& object) {
    // This reader only reports a day whose value is not an object. Each day's fields are read by
    // its own reader inside DaySchedule::fromJson.
    const models::JsonReader r(object, u"weekly_schedule"_s);
    WeeklySchedule schedule;
    for (int day = 1; day <= 7; ++day) {
        const QString key = QString::number(day);
        if (!object.contains(key)) {
            // A missing day is inserted as closed with no times, so the map always ends up with
            // keys 1 to 7.
            schedule.days.insert(day, DaySchedule{});
            continue;
        }
        const QJsonValue value = object.value(key);
        if (!value.isObject()) r.fail(key, u"not an object"_s);
        schedule.days.insert(day, DaySchedule::fromJson(value.toObject()));
    }
    return schedule;
}

QJsonObject WeeklySchedule::toJson() const {
    QJsonObject object;
    // Every key in days is written, including any outside 1 to 7. QMap iterates in ascending key
    // order.
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        object.insert(QString::number(it.key()), it->toJson());
    return object;
}

WeeklySchedule WeeklySchedule::defaultSchedule() {
    WeeklySchedule schedule;
    for (int day = 1; day <= 7; ++day) {
        // day <= 5 opens days 1 to 5 (Monday to Friday) and closes 6 and 7.
        schedule.days.insert(day, DaySchedule::switched(day <= 5));
    }
    return schedule;
}
