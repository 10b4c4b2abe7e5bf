#pragma once

#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QTime>
#include <optional>

// One weekday's opening hours.
struct DaySchedule {
    bool isOpen = false;
    std::optional<QTime> startTime;
    std::optional<QTime> endTime;

    // Reads {"is_open", "start_time", "end_time"}; times "HH:mm" (seconds ignored), absent, empty or
    // without ":" read as none. Throws models::ReadError on a part that is not a whole number.
    static DaySchedule fromJson(const QJsonObject& object);
    // {"is_open", "start_time": "HH:mm" or null, "end_time": the same}.
    QJsonObject toJson() const;

    // What a day's switch does: on opens it 08:00-16:00 whatever it had, off closes it without times.
    static DaySchedule switched(bool open);
    // A time as the editors show it: "HH:MM", or "--:--" for none.
    static QString timeText(const std::optional<QTime>& time);
    // Where a time picker starts: the time, or 08:00 for none.
    static QTime pickerStart(const std::optional<QTime>& time);

    bool operator==(const DaySchedule&) const = default;
};

// The school's standard opening hours, stored under the tenant key "weekly_schedule" as an object keyed
// "1" (Monday) to "7" (Sunday).
struct WeeklySchedule {
    QMap<int, DaySchedule> days;

    // Always seven days, 1 to 7; a day without its key is closed with no times; other keys are ignored.
    static WeeklySchedule fromJson(const QJsonObject& object);
    // One entry per day of `days`, keyed by the day number as text.
    QJsonObject toJson() const;
    // Monday to Friday 08:00 to 16:00, Saturday and Sunday closed.
    static WeeklySchedule defaultSchedule();

    bool operator==(const WeeklySchedule&) const = default;
};

Q_DECLARE_METATYPE(DaySchedule)
Q_DECLARE_METATYPE(WeeklySchedule)
