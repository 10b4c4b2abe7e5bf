/*
 * Orders a school calendar's exceptions around today and builds their Italian date and hours
 * lines. splitByToday partitions the entries by each one's last day. The line builders share
 * timeOrQuestionMark, and showsOffsiteNote depends on hoursLineByKind returning a line.
 */
#include "services/rules/calendar_exception_texts.h"

#include "utils/italian_date.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace calendarView {

ExceptionTimeline splitByToday(const QList<SchoolCalendarEvent>& entries, QDate today) {
    ExceptionTimeline timeline;
    for (const SchoolCalendarEvent& entry : entries) {
        // The stored date is taken without conversion to local time. Example: a run from the 23rd
        // to the 25th is still upcoming on the 25th and becomes past on the 26th.
        const QDate lastDay = entry.endDate.value_or(entry.date).date();
        (lastDay < today ? timeline.past : timeline.upcoming).append(entry);
    }
    // Both lists sort by start date, not by last day: upcoming by soonest start, past by latest
    // start.
    std::stable_sort(timeline.upcoming.begin(), timeline.upcoming.end(),
                     [](const auto& a, const auto& b) { return a.date < b.date; });
    std::stable_sort(timeline.past.begin(), timeline.past.end(),
                     [](const auto& a, const auto& b) { return a.date > b.date; });
    return timeline;
}

QString timeOrQuestionMark(const std::optional<QTime>& time) {
    return time ? ItalianDate::format(*time, u"HH:mm"_s) : u"?"_s;
}

QString timeRange(const std::optional<QTime>& start, const std::optional<QTime>& end) {
    return timeOrQuestionMark(start) + u" - "_s + timeOrQuestionMark(end);
}

QString exceptionDateLine(const SchoolCalendarEvent& entry) {
    // A single day gets the long weekday form; a run gets the short month form on both ends.
    if (!entry.endDate) return ItalianDate::format(entry.date.date(), u"EEEE dd MMMM yyyy"_s);
    const QString shortForm = u"dd MMM yyyy"_s;
    return u"Dal "_s + ItalianDate::format(entry.date.date(), shortForm) + u" al "_s +
           ItalianDate::format(entry.endDate->date(), shortForm);
}

std::optional<QString> exceptionHoursLine(const SchoolCalendarEvent& entry) {
    // With just one time the other shows as "?", e.g. "Orario: 09:00 - ?".
    if (!entry.startTime && !entry.endTime) return std::nullopt;
    return u"Orario: "_s + timeRange(entry.startTime, entry.endTime);
}

std::optional<QString> hoursLineByKind(const SchoolCalendarEvent& entry) {
    switch (entry.type) {
    case CalendarEventType::closure:
        return std::nullopt;
    case CalendarEventType::opening:
        // Returns none rather than "Apertura ore: ?" when the start is missing; the
        // early-dismissal case does the same for the end.
        if (!entry.startTime) return std::nullopt;
        return u"Apertura ore: "_s + timeOrQuestionMark(entry.startTime);
    case CalendarEventType::earlyDismissal:
        if (!entry.endTime) return std::nullopt;
        return u"Chiusura ore: "_s + timeOrQuestionMark(entry.endTime);
    case CalendarEventType::specialEvent:
        return exceptionHoursLine(entry);
    }
    // Reached only for a value outside the four enumerators handled above.
    return std::nullopt;
}

bool showsOffsiteNote(const SchoolCalendarEvent& entry) {
    // The optional converts to bool, so the note needs an off-site special event with at least one
    // time.
    return entry.isOffsite && entry.type == CalendarEventType::specialEvent && hoursLineByKind(entry);
}

} // namespace calendarView
