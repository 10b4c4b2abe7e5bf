/*
 * Sorts calendar exceptions by date and folds the ones that follow day after day with the same
 * type and description into runs. Each run keeps its first row's fields and takes its last row's
 * end. groupConsecutiveEvents returns just these entries, and planRunEdit maps an edit of a run
 * back onto its stored rows.
 */
#include "services/rules/group_consecutive_events.h"

#include <algorithm>
#include <optional>

namespace calendarView {

namespace {

QString comparableDescription(const QString& description) {
    return description.trimmed().toLower();
}

bool continues(const SchoolCalendarEvent& running, const SchoolCalendarEvent& next) {
    // The running entry's end, or its date when it has none, moves forward as members merge, so a
    // chain of single days keeps extending one day at a time.
    return isNextDay(running.endDate.value_or(running.date), next.date) && next.type == running.type &&
           comparableDescription(next.description) == comparableDescription(running.description);
}

} // namespace

bool isNextDay(const QDateTime& a, const QDateTime& b) {
    return a.date().daysTo(b.date()) == 1;
}

QList<CalendarRun> groupConsecutiveRuns(const QList<SchoolCalendarEvent>& events) {
    QList<SchoolCalendarEvent> sorted = events;
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const SchoolCalendarEvent& a, const SchoolCalendarEvent& b) { return a.date < b.date; });

    QList<CalendarRun> runs;
    std::optional<CalendarRun> running;
    for (const SchoolCalendarEvent& event : sorted) {
        if (running && continues(running->entry, event)) {
            running->entry.endDate = event.endDate.value_or(event.date);
            running->members.append(event);
            continue;
        }
        // A break flushes the finished run before the current event opens a new one, with the
        // event as both the entry and its only member.
        if (running) runs.append(*running);
        running = CalendarRun{event, {event}};
    }
    // Without this, the last open run would be lost.
    if (running) runs.append(*running);
    return runs;
}

QList<SchoolCalendarEvent> groupConsecutiveEvents(const QList<SchoolCalendarEvent>& events) {
    QList<SchoolCalendarEvent> entries;
    for (const CalendarRun& run : groupConsecutiveRuns(events))
        entries.append(run.entry);
    return entries;
}

RunEdit planRunEdit(const CalendarRun& run, SchoolCalendarEvent edited) {
    RunEdit plan;
    // The update takes the first member's id, or the entry's own id when the run has no members,
    // so it overwrites an existing row. Every other member id is listed for removal.
    edited.id = run.members.isEmpty() ? run.entry.id : run.members.constFirst().id;
    plan.update = std::move(edited);
    for (const SchoolCalendarEvent& member : run.members)
        if (member.id != plan.update.id) plan.removedIds.append(member.id);
    return plan;
}

} // namespace calendarView
