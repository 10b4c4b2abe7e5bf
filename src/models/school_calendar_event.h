#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QTime>
#include <array>
#include <optional>

// Stored by name: "opening", "closure", "earlyDismissal", "specialEvent".
enum class CalendarEventType { opening, closure, earlyDismissal, specialEvent };

inline constexpr std::array<CalendarEventType, 4> allCalendarEventTypes{
    CalendarEventType::opening, CalendarEventType::closure, CalendarEventType::earlyDismissal,
    CalendarEventType::specialEvent};

QString storedName(CalendarEventType type);
std::optional<CalendarEventType> calendarEventTypeFromName(QStringView name);

// An exception to the standard weekly hours for a day or a run of days: a `school_calendar` row.
struct SchoolCalendarEvent {
    QString id; // "cal_" + milliseconds for a new one; kept on edit
    QString schoolId;
    QDateTime date;
    std::optional<QDateTime> endDate; // none for a single day
    CalendarEventType type = CalendarEventType::closure;
    QString description;
    std::optional<QTime> startTime;
    std::optional<QTime> endTime;
    bool isOffsite = false;

    // Lenient: values are taken as their text, absent ones fall back (the date to the moment of
    // reading, the type to closure). An unknown type, a date that does not parse, a time part that is
    // not a number or an `is_offsite` that is not a flag throws models::ReadError.
    static SchoolCalendarEvent fromJson(const QJsonObject& row);
    // All nine columns, the id always; dates as "yyyy-MM-dd", times as "HH:mm" or null.
    QJsonObject toJson() const;

    static QString newId(qint64 msecsSinceEpoch);

    bool operator==(const SchoolCalendarEvent&) const = default;
};

Q_DECLARE_METATYPE(CalendarEventType)
Q_DECLARE_METATYPE(SchoolCalendarEvent)
