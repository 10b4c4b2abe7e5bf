#pragma once

// The parents' attendance log and what its scheduling sheet writes. A parent schedules an absence, an
// early exit or a late entry as one diary event; the school sees it in its register. A second parent (one
// listed among a child's guardians) sees and schedules for the child as its main parent does.

#include "models/child_profile.h"
#include "models/daily_event.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

namespace attendanceSchedule {

// The kinds a parent may schedule, in the sheet's order.
struct Kind {
    EventType type;
    QString label;       // "Assenza intera giornata"
    QString title;       // "Assenza Programmata"
    QString description; // "Il genitore ha programmato un assenza per intera giornata."
};
const QList<Kind>& kinds();
const Kind& kindOf(EventType type);
// Only an absence lasts the whole day; the other kinds happen at a time of day.
bool hasTimeOfDay(EventType type);

// The children the user heads or is a guardian of, in the list's order.
QList<ChildProfile> childrenOf(const QList<ChildProfile>& children, const QString& userId);

// The log of a day: the attendance events of those children dated on `day` (local), newest first.
QList<DailyEvent> logOfDay(const QList<DailyEvent>& events, const QList<ChildProfile>& children, QDate day);

// The moment stored: an absence the start of the held date's day, so it never reads as made later in
// the day; the other kinds the held date's day at `time`, local.
QDateTime storedMoment(EventType type, const QDateTime& held, QTime time);

// The event written for the child, its id made from `now`.
DailyEvent scheduledEvent(EventType type, const QString& childId, const QString& authorId,
                          const QDateTime& held, QTime time, const QDateTime& now);

} // namespace attendanceSchedule
