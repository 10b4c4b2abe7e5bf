#pragma once

// A child's presence on a day is never stored: the newest presence entry of that child dated that day
// decides. Present when its title holds "Ingresso" (exact case); absent when it does not, or when there
// is none. The child page, the class page and the attendance views all ask these functions. The
// administrator's register reads the day more widely (childrenInBuilding, at the end).

#include "models/daily_event.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace presence {

// True for the title of an entry that records the child coming in.
bool titleMeansEntry(const QString& title);

// The child's newest presence entry of `day` (its local calendar day); with `asOf`, only entries at or
// before that moment count. Of two entries with the same moment the one listed first wins.
std::optional<DailyEvent> newestPresenceEntry(const QList<DailyEvent>& events, const QString& childId,
                                              QDate day, const std::optional<QDateTime>& asOf = std::nullopt);

bool isPresent(const QList<DailyEvent>& events, const QString& childId, QDate day,
               const std::optional<QDateTime>& asOf = std::nullopt);

// Every child present on `day`, worked out in one pass over a whole school's diary.
QSet<QString> presentChildren(const QList<DailyEvent>& events, QDate day,
                              const std::optional<QDateTime>& asOf = std::nullopt);

// The four kinds that say whether a child is at school: presence, absence, early exit, late entry.
bool isAttendanceKind(EventType type);

// The register's reading of who is in the building at `now`: of each child's presence entries dated on
// now's local day and not after now, the newest decides (of two with the same moment, the one listed
// first); present when its title holds "ingresso" in any letter case. A recorded entry outranks every
// announcement of the day (absence, late entry, early exit) until an exit is recorded; an announcement
// alone never counts a child in.
QSet<QString> childrenInBuilding(const QList<DailyEvent>& events, const QDateTime& now);

} // namespace presence
