#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

// A request to a child's family to bring something for the locker: one `locker_notes` row.
// requested (neither flag) → brought (isBroughtByParent) → resolved (isResolved).
struct LockerNote {
    QString id;
    QString childId;
    QString educatorId;
    QString note;
    QDateTime dateAdded;
    bool isResolved = false;
    bool isBroughtByParent = false;

    static LockerNote fromJson(const QJsonObject& row);
    // The row as inserted, with the given school.
    QJsonObject toInsertJson(const QString& schoolId) const;
    // The camel-case map {"id", "childId", …} that no table stores.
    QJsonObject toJson() const;

    bool operator==(const LockerNote&) const = default;
};

Q_DECLARE_METATYPE(LockerNote)
