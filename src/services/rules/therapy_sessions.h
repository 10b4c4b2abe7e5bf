#pragma once

// Therapy sessions as the administrator schedules them and the parents answer them.

#include "models/child_profile.h"
#include "models/therapy_appointment.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace therapy {

// The colour a session's state is shown in: blue while scheduled, green when present, red when absent.
QColor statusColour(TherapyStatus status);

// The children whose profile asks for therapy, in the list's order: the only ones a session is for.
QList<ChildProfile> therapyChildren(const QList<ChildProfile>& children);

// The sessions of one child, or all of them without one, in the list's order.
QList<TherapyAppointment> sessionsOfChild(const QList<TherapyAppointment>& sessions,
                                          const std::optional<QString>& childId);

// A scheduled session of `child` on `day` at `time` (seconds zero, local time); the notes trimmed; a new
// id (a UUID, as the backend makes them).
TherapyAppointment newSession(const QString& schoolId, const ChildProfile& child, const QDate& day,
                              const QTime& time, const QString& notes, const QDateTime& now);

} // namespace therapy
