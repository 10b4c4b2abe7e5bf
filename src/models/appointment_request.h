#pragma once

#include "utils/clock.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// Stored by name: "pending", "confirmed", "rejected", "canceled" (one l).
enum class AppointmentStatus { pending, confirmed, rejected, canceled };

inline constexpr std::array<AppointmentStatus, 4> allAppointmentStatuses{
    AppointmentStatus::pending, AppointmentStatus::confirmed, AppointmentStatus::rejected,
    AppointmentStatus::canceled};

QString storedName(AppointmentStatus status);
std::optional<AppointmentStatus> appointmentStatusFromName(QStringView name);

namespace AppointmentStatusExt {
// The colour a request's status is shown in.
QColor color(AppointmentStatus status);
// "In attesa", "Confermato", "Rifiutato", "Annullato".
QString displayName(AppointmentStatus status);
} // namespace AppointmentStatusExt

// A parent's request to meet an educator: an `appointment_requests` row. Requests are never deleted.
struct AppointmentRequest {
    QString id; // made by the parent's form (the backend makes one when empty)
    QString schoolId;
    QString parentId;
    QString parentName;
    QString childName; // the child is known by name only
    QString educatorId;
    QString educatorName;
    QString note; // the parent's message
    AppointmentStatus status = AppointmentStatus::pending;
    std::optional<QDateTime> scheduledDateTime; // set when the educator confirms
    QDateTime createdAt = Clock::now();
    std::optional<QString> cancellationReason;

    // Lenient like TherapyAppointment::fromJson; a missing status reads as pending and a missing
    // meeting time as none.
    static AppointmentRequest fromJson(const QJsonObject& row);
    // {school_id, parent_id, parent_name, child_name, educator_id, educator_name, note, status,
    // cancellation_reason}: no meeting time or creation time; the service adds the id.
    QJsonObject toInsertJson() const;

    // The educator's one decline action: a confirmed request becomes canceled, any other rejected.
    static AppointmentStatus declinedStatus(AppointmentStatus current) {
        return current == AppointmentStatus::confirmed ? AppointmentStatus::canceled
                                                       : AppointmentStatus::rejected;
    }

    bool operator==(const AppointmentRequest&) const = default;
};

Q_DECLARE_METATYPE(AppointmentStatus)
Q_DECLARE_METATYPE(AppointmentRequest)
