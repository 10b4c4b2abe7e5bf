#pragma once

// Calendar exceptions and diary entries as the readers make them, for the calendar rule tests and the
// calendar page tests alike.

#include "models/daily_event.h"
#include "models/school_calendar_event.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

namespace calendarrows {

using namespace Qt::StringLiterals;

inline const QTimeZone rome("Europe/Rome");

inline QDateTime day(const QString& isoDate) {
    return QDateTime(QDate::fromString(isoDate, Qt::ISODate), QTime(0, 0));
}

// An exception as the reader makes it; `end` empty for a single day.
inline SchoolCalendarEvent exception(const QString& id, const QString& date, CalendarEventType type,
                                     const QString& description, const QString& end = {}) {
    SchoolCalendarEvent e;
    e.id = id;
    e.schoolId = u"school_girasoli"_s;
    e.date = day(date);
    if (!end.isEmpty()) e.endDate = day(end);
    e.type = type;
    e.description = description;
    return e;
}

inline SchoolCalendarEvent closure(const QString& id, const QString& date, const QString& description,
                                   const QString& end = {}) {
    return exception(id, date, CalendarEventType::closure, description, end);
}

// "id|first day|last day|description" per entry, the last day only for a run.
inline QStringList describe(const QList<SchoolCalendarEvent>& entries) {
    QStringList out;
    for (const auto& e : entries) {
        QString line = e.id + u'|' + e.date.date().toString(Qt::ISODate);
        if (e.endDate) line += u'|' + e.endDate->date().toString(Qt::ISODate);
        out << line + u'|' + e.description;
    }
    return out;
}

inline QStringList idsOf(const QList<SchoolCalendarEvent>& entries) {
    QStringList ids;
    for (const auto& e : entries)
        ids << e.id;
    return ids;
}

inline DailyEvent diaryEvent(EventType type, const QDateTime& date, const QString& title = {},
                             const QString& description = {}) {
    DailyEvent e;
    e.id = u"e_"_s + QString::number(date.toMSecsSinceEpoch()) + storedName(type);
    e.type = type;
    e.date = date;
    e.title = title;
    e.description = description;
    return e;
}

inline QDateTime at(int y, int m, int d, int h = 9, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

} // namespace calendarrows
