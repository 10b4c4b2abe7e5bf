#pragma once

#include "utils/clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// Stored by name: "scheduled", "present", "absent".
enum class TherapyStatus { scheduled, present, absent };

inline constexpr std::array<TherapyStatus, 3> allTherapyStatuses{
    TherapyStatus::scheduled, TherapyStatus::present, TherapyStatus::absent};

QString storedName(TherapyStatus status);
std::optional<TherapyStatus> therapyStatusFromName(QStringView name);

namespace TherapyStatusExt {
// "In Programma", "Presente", "Assente".
QString displayName(TherapyStatus status);
} // namespace TherapyStatusExt

// A therapy session of one child: a `therapy_appointments` row. Scheduled by the administrator; the
// parent then sets it present or absent.
struct TherapyAppointment {
    QString id; // made by the scheduling form (the backend makes one when empty)
    QString schoolId;
    QString childId;
    QString childName; // first and last name as written at scheduling time
    QDateTime scheduledDateTime;
    TherapyStatus status = TherapyStatus::scheduled;
    QString notes;
    QDateTime createdAt = Clock::now();

    // Lenient: every value is taken as its text and absent values fall back (texts to "", times to the
    // moment of reading, the status to scheduled). A status that names no enumerator exactly, or a
    // date-time that does not parse, still throws models::ReadError.
    static TherapyAppointment fromJson(const QJsonObject& row);
    // {school_id, child_id, child_name, scheduled_date_time, status, notes}: no creation time; the service
    // adds the id.
    QJsonObject toInsertJson() const;

    bool operator==(const TherapyAppointment&) const = default;
};

Q_DECLARE_METATYPE(TherapyStatus)
Q_DECLARE_METATYPE(TherapyAppointment)
