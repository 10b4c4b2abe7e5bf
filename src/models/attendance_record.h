#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// Whether an educator clocked in or out; stored by name ("entry", "exit").
enum class AttendanceType { entry, exit };

QString storedName(AttendanceType type);
std::optional<AttendanceType> attendanceTypeFromName(QStringView name);

// An educator's clock record: one `educator_attendance` row. The application only reads these.
struct AttendanceRecord {
    QString id;
    QString educatorId;
    QDateTime timestamp;
    AttendanceType type = AttendanceType::entry;

    // All four columns are required; a type other than "entry" or "exit" makes the row unreadable.
    static AttendanceRecord fromJson(const QJsonObject& row);
    // {"id", "educatorId", "timestamp", "type"}: a camel-case map that no table stores.
    QJsonObject toJson() const;

    bool operator==(const AttendanceRecord&) const = default;
};

Q_DECLARE_METATYPE(AttendanceType)
Q_DECLARE_METATYPE(AttendanceRecord)
