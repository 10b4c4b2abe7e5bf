#pragma once

// How the school calendar page orders and words its exceptions: which are still to come, the date line
// of an entry and the hours of a day or an exception.

#include "models/school_calendar_event.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace calendarView {

struct ExceptionTimeline {
    QList<SchoolCalendarEvent> upcoming; // not yet ended (ending today included), soonest first
    QList<SchoolCalendarEvent> past;     // ended before today, most recent first
};

// Splits entries by their last day (the end date, or the date of a single day) against `today`.
ExceptionTimeline splitByToday(const QList<SchoolCalendarEvent>& entries, QDate today);

// "HH:mm", or "?" for a missing time.
QString timeOrQuestionMark(const std::optional<QTime>& time);
// "08:00 - 16:00", with "?" in place of a missing end.
QString timeRange(const std::optional<QTime>& start, const std::optional<QTime>& end);

// A single day in words ("martedì 24 dicembre 2024"); a run as "Dal 23 dic 2024 al 25 dic 2024".
QString exceptionDateLine(const SchoolCalendarEvent& entry);
// "Orario: 09:00 - 12:30", or none when the entry has neither time.
std::optional<QString> exceptionHoursLine(const SchoolCalendarEvent& entry);

// The editor's card words hours by kind: a late opening its start ("Apertura ore: 10:00"), an early
// dismissal its end ("Chiusura ore: 12:30"), a special event both ("Orario: 09:00 - ?"), a closure none,
// whatever times the row holds.
std::optional<QString> hoursLineByKind(const SchoolCalendarEvent& entry);
// The off-site note under a special event's hours: only where those hours are shown.
bool showsOffsiteNote(const SchoolCalendarEvent& entry);

} // namespace calendarView
