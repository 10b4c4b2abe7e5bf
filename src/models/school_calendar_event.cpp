/*
 * Converts school calendar rows to records and back. Event types are stored by name through one
 * name table, shared by storedName and calendarEventTypeFromName. Reading uses the lenient
 * JsonReader accessors, so ids and text may arrive as numbers, while writing always sends all nine
 * columns.
 */
#include "models/school_calendar_event.h"

#include "models/enum_names.h"
#include "models/iso_date_time.h"
#include "models/json_reader.h"
#include "utils/clock.h"

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<QStringView, 4> calendarEventTypeNames{u"opening", u"closure", u"earlyDismissal",
                                                            u"specialEvent"};

} // namespace

QString storedName(CalendarEventType type) {
    return models::enumName(calendarEventTypeNames, type);
}

std::optional<CalendarEventType> calendarEventTypeFromName(QStringView name) {
    return models::enumFromName<CalendarEventType>(calendarEventTypeNames, name);
}

SchoolCalendarEvent SchoolCalendarEvent::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, u"school_calendar"_s);
    SchoolCalendarEvent e;
    e.id = r.lenientText(u"id"_s).value_or(QString());
    e.schoolId = r.lenientText(u"school_id"_s).value_or(QString());
    // An absent date becomes the current moment from Clock, so two reads of the same row can give
    // different dates.
    e.date = r.lenientDateTime(u"date"_s).value_or(Clock::now());
    e.endDate = r.lenientDateTime(u"end_date"_s);
    // A missing type keeps the default, closure; a present but unknown name throws.
    if (const auto name = r.lenientText(u"type"_s)) {
        const auto type = calendarEventTypeFromName(*name);
        if (!type) r.fail(u"type"_s, u"unknown calendar event type: "_s + *name);
        e.type = *type;
    }
    e.description = r.lenientText(u"description"_s).value_or(QString());
    // Times keep hours and minutes only; any seconds in the stored text are dropped.
    e.startTime = r.timeOfDay(u"start_time"_s);
    e.endTime = r.timeOfDay(u"end_time"_s);
    e.isOffsite = r.flag(u"is_offsite"_s, false);
    return e;
}

QJsonObject SchoolCalendarEvent::toJson() const {
    return QJsonObject{
        {u"id"_s, id},
        {u"school_id"_s, schoolId},
        {u"date"_s, models::toDateText(date)},
        {u"end_date"_s, endDate ? QJsonValue(models::toDateText(*endDate)) : QJsonValue(QJsonValue::Null)},
        {u"type"_s, storedName(type)},
        {u"description"_s, description},
        {u"start_time"_s, models::hourMinuteOrNull(startTime)},
        {u"end_time"_s, models::hourMinuteOrNull(endTime)},
        {u"is_offsite"_s, isOffsite},
    };
}

// For example, 1741181400000 gives "cal_1741181400000".
QString SchoolCalendarEvent::newId(qint64 msecsSinceEpoch) {
    return models::timestampId(u"cal"_s, msecsSinceEpoch);
}
