#pragma once

// What the administrator's attendance register lists: a day's movements of the children (the diary's
// attendance kinds) and of the staff (clock records), newest first, and which educators are in the
// building now. Children in the building: presence::childrenInBuilding.

#include "models/attendance_record.h"
#include "models/daily_event.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace attendanceRegister {

// Educators whose newest clock record of now's local day, not after now, is an entry (of two with the
// same moment, the one listed first).
QSet<QString> educatorsInBuilding(const QList<AttendanceRecord>& records, const QDateTime& now);

// The events of the attendance kinds dated on `day` (local), newest first; with `only`, just those of the
// children it holds (an event about no child is then left out).
QList<DailyEvent> movementsOn(const QList<DailyEvent>& events, QDate day,
                              const std::optional<QSet<QString>>& only = std::nullopt);

// The clock records of `day` (local), newest first; with `only`, just those of the educators it holds.
QList<AttendanceRecord> clockRecordsOn(const QList<AttendanceRecord>& records, QDate day,
                                       const std::optional<QSet<QString>>& only = std::nullopt);

} // namespace attendanceRegister
