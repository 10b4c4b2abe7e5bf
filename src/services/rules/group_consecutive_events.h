#pragma once

// Calendar exceptions that follow one another day by day with the same kind and description are one
// entry for the reader ("Vacanze di Natale" from the 23rd to the 6th rather than fifteen rows).

#include "models/school_calendar_event.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

namespace calendarView {

// True when `b` falls on the calendar day right after `a`. Compares dates, not elapsed hours, so a
// night that is 23 or 25 hours long (the change to or from summer time) still counts as one day.
bool isNextDay(const QDateTime& a, const QDateTime& b);

// Sorts by date and merges each exception that starts on the day after the running entry ends, with
// the same type and the same description (blanks at the ends and letter case ignored), into that entry:
// the entry keeps its own fields and takes the later exception's end. Same-day, overlapping and
// gapped exceptions start a new entry. Equal dates keep their input order.
QList<SchoolCalendarEvent> groupConsecutiveEvents(const QList<SchoolCalendarEvent>& events);

// One entry of the calendar with the stored rows it stands for, earliest first: the first member is the
// row whose fields the entry shows. An editor changes or removes the entry by changing or removing these
// rows, never only the first.
struct CalendarRun {
    SchoolCalendarEvent entry;
    QList<SchoolCalendarEvent> members;

    bool operator==(const CalendarRun&) const = default;
};

// The entries of groupConsecutiveEvents, each with its rows.
QList<CalendarRun> groupConsecutiveRuns(const QList<SchoolCalendarEvent>& events);

// How an edit of a run is stored: the edited record goes onto the first row (its id), the other rows go.
struct RunEdit {
    SchoolCalendarEvent update;
    QStringList removedIds;
};
RunEdit planRunEdit(const CalendarRun& run, SchoolCalendarEvent edited);

} // namespace calendarView
