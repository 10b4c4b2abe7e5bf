#include "services/rules/group_consecutive_events.h"

#include <algorithm>
#include <optional>

namespace calendarview {

namespace {

QString comparableDescription(const QString& description) {
    return description.trimmed().toLower();
}

bool continues(const SchoolCalendarEvent& running, const SchoolCalendarEvent& next) {
    return isNextDay(running.endDate.value_or(running.date), next.date) && next.type == running.type &&
           comparableDescription(next.description) == comparableDescription(running.description);
}

} // namespace

bool isNextDay(const QDateTime& a, const QDateTime& b) {
    return a.date().daysTo(b.date()) == 1;
}

QList<SchoolCalendarEvent> groupConsecutiveEvents(const QList<SchoolCalendarEvent>& events) {
    QList<SchoolCalendarEvent> sorted = events;
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const SchoolCalendarEvent& a, const SchoolCalendarEvent& b) { return a.date < b.date; });

    QList<SchoolCalendarEvent> entries;
    std::optional<SchoolCalendarEvent> running;
    for (const SchoolCalendarEvent& event : sorted) {
        if (running && continues(*running, event)) {
            SchoolCalendarEvent merged = *running;
            merged.endDate = event.endDate.value_or(event.date);
            running = merged;
            continue;
        }
        if (running) entries.append(*running);
        running = event;
    }
    if (running) entries.append(*running);
    return entries;
}

} // namespace calendarview
