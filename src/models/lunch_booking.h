#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

// One child's lunch on one day: a `lunch_bookings` row. The backend keeps one per child and day.
struct LunchBooking {
    QString id; // made by the caller: milliseconds since the epoch, or a UUID for an extra meal
    QString childId;
    QDateTime date;
    QDateTime bookedAt;
    std::optional<QString> notes; // a note for the kitchen

    static LunchBooking fromJson(const QJsonObject& row);
    // The row written as an insert-or-update on (child_id, date): the day as "yyyy-MM-dd".
    QJsonObject toUpsertJson(const QString& schoolId) const;

    bool operator==(const LunchBooking&) const = default;
};

Q_DECLARE_METATYPE(LunchBooking)
