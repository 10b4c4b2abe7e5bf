/*
 * Decides presence from the newest presence entry of each child on a local calendar day, with an
 * optional cut-off moment. countsFor is the filter that the one-child path (newestPresenceEntry)
 * and the whole-school path (newestByChild, presentChildren) share. titleMeansEntry then turns the
 * deciding entry into present or absent. childrenInBuilding repeats the same selection with now as
 * the cut-off but reads the title in any letter case.
 */
#include "services/rules/child_presence.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace presence {

namespace {

bool countsFor(const DailyEvent& event, QDate day, const std::optional<QDateTime>& asOf) {
    // Entries without a child id are dropped here, which is what lets callers dereference childId
    // afterwards.
    if (event.type != EventType::presence || !event.childId) return false;
    // The date-time is converted to local time before its date is taken, so the comparison is on
    // the local calendar day.
    if (event.date.toLocalTime().date() != day) return false;
    return !asOf || event.date <= *asOf;
}

// Newest entry of each child; a later entry with the same moment does not replace an earlier one.
QHash<QString, const DailyEvent*> newestByChild(const QList<DailyEvent>& events, QDate day,
                                                const std::optional<QDateTime>& asOf) {
    QHash<QString, const DailyEvent*> newest;
    for (const DailyEvent& event : events) {
        if (!countsFor(event, day, asOf)) continue;
        // operator[] inserts a null pointer for a child seen for the first time, and the reference
        // fills that slot in place. The pointers point into events, so the hash must not outlive
        // that list.
        const DailyEvent*& held = newest[*event.childId];
        // The comparison is strict, so on a tie the entry already held stays.
        if (!held || event.date > held->date) held = &event;
    }
    return newest;
}

} // namespace

bool titleMeansEntry(const QString& title) {
    return title.contains(u"Ingresso"_s, Qt::CaseSensitive);
}

std::optional<DailyEvent> newestPresenceEntry(const QList<DailyEvent>& events, const QString& childId,
                                              QDate day, const std::optional<QDateTime>& asOf) {
    const DailyEvent* newest = nullptr;
    for (const DailyEvent& event : events) {
        // countsFor runs first and rejects entries with no child id, so the dereference is reached
        // only when childId is set.
        if (!countsFor(event, day, asOf) || *event.childId != childId) continue;
        if (!newest || event.date > newest->date) newest = &event;
    }
    if (!newest) return std::nullopt;
    return *newest;
}

bool isPresent(const QList<DailyEvent>& events, const QString& childId, QDate day,
               const std::optional<QDateTime>& asOf) {
    const auto entry = newestPresenceEntry(events, childId, day, asOf);
    return entry && titleMeansEntry(entry->title);
}

QSet<QString> presentChildren(const QList<DailyEvent>& events, QDate day,
                              const std::optional<QDateTime>& asOf) {
    QSet<QString> present;
    const auto newest = newestByChild(events, day, asOf);
    for (auto it = newest.cbegin(); it != newest.cend(); ++it)
        if (titleMeansEntry(it.value()->title)) present.insert(it.key());
    return present;
}

bool isAttendanceKind(EventType type) {
    return type == EventType::presence || type == EventType::absence || type == EventType::earlyExit ||
           type == EventType::lateEntry;
}

QSet<QString> childrenInBuilding(const QList<DailyEvent>& events, const QDateTime& now) {
    const QDate day = now.toLocalTime().date();
    // Only what was recorded at the door decides: an announced absence, late entry or early exit never
    // takes out a child whose "Ingresso" was recorded, nor brings in one whose was not.
    QHash<QString, const DailyEvent*> newest;
    for (const DailyEvent& event : events) {
        if (event.type != EventType::presence || !event.childId) continue;
        if (event.date.toLocalTime().date() != day || event.date > now) continue;
        const DailyEvent*& held = newest[*event.childId];
        if (!held || event.date > held->date) held = &event;
    }
    QSet<QString> present;
    for (auto it = newest.cbegin(); it != newest.cend(); ++it)
        if (it.value()->title.contains(u"ingresso"_s, Qt::CaseInsensitive)) present.insert(it.key());
    return present;
}

} // namespace presence
