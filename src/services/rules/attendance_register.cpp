/*
 * Filters and orders a day's attendance data for the administrator's register. educatorsInBuilding
 * keeps each educator's newest clock record of the day and reads presence from that record's type.
 * movementsOn and clockRecordsOn filter by local day and an optional id set, then sort newest
 * first. None of the three changes its input.
 */
#include "services/rules/attendance_register.h"

#include "services/rules/child_presence.h"

#include <QHash>
#include <algorithm>

namespace attendanceRegister {

QSet<QString> educatorsInBuilding(const QList<AttendanceRecord>& records, const QDateTime& now) {
    const QDate day = now.toLocalTime().date();
    QHash<QString, const AttendanceRecord*> newest;
    for (const AttendanceRecord& record : records) {
        // A record of another local day, or one later than now, is skipped, so an entry dated in
        // the future cannot count someone as present yet.
        if (record.timestamp.toLocalTime().date() != day || record.timestamp > now) continue;
        // Indexing the hash inserts a null pointer the first time an id is seen. The pointers stay
        // valid because `records` outlives both loops.
        const AttendanceRecord*& held = newest[record.educatorId];
        // The strict > keeps the earlier-listed of two records with the same timestamp.
        if (!held || record.timestamp > held->timestamp) held = &record;
    }
    QSet<QString> present;
    for (auto it = newest.cbegin(); it != newest.cend(); ++it)
        if (it.value()->type == AttendanceType::entry) present.insert(it.key());
    return present;
}

QList<DailyEvent> movementsOn(const QList<DailyEvent>& events, QDate day,
                              const std::optional<QSet<QString>>& only) {
    QList<DailyEvent> movements;
    for (const DailyEvent& event : events) {
        if (!presence::isAttendanceKind(event.type) || event.date.toLocalTime().date() != day) continue;
        // With a filter, an event that names no child is dropped, as is one whose child is not in
        // the set.
        if (only && (!event.childId || !only->contains(*event.childId))) continue;
        movements.append(event);
    }
    // stable_sort keeps the input order among events with the same moment; clockRecordsOn below
    // does the same.
    std::stable_sort(movements.begin(), movements.end(),
                     [](const DailyEvent& a, const DailyEvent& b) { return a.date > b.date; });
    return movements;
}

QList<AttendanceRecord> clockRecordsOn(const QList<AttendanceRecord>& records, QDate day,
                                       const std::optional<QSet<QString>>& only) {
    QList<AttendanceRecord> onDay;
    for (const AttendanceRecord& record : records) {
        if (record.timestamp.toLocalTime().date() != day) continue;
        if (only && !only->contains(record.educatorId)) continue;
        onDay.append(record);
    }
    std::stable_sort(onDay.begin(), onDay.end(), [](const AttendanceRecord& a, const AttendanceRecord& b) {
        return a.timestamp > b.timestamp;
    });
    return onDay;
}

} // namespace attendanceRegister
