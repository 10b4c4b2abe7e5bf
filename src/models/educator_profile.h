#pragma once

#include "models/school_class.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

// An educator as the administrator's screens see them. It has no row of its own: the services build it
// from a `profiles` row of role "EDUCATOR" and the `educator_classes` links of that educator.
struct EducatorProfile {
    QString id;
    QString name;
    QString email;
    QString password; // always empty when read from the backend
    QList<SchoolClass> assignedClasses;
    std::optional<QString> gender;
    // The names as stored, read with `name`: what an edit of the names is guarded by (empty when not read).
    QString firstName;
    QString lastName;

    // First name, a blank and last name, trimmed.
    static QString nameFrom(const QString& firstName, const QString& lastName) {
        return (firstName + u' ' + lastName).trimmed();
    }

    bool operator==(const EducatorProfile&) const = default;
};

// The classes a form ticked and unticked since it opened, by id: only these links change, so a class
// someone else gave meanwhile stays.
struct ClassLinkChange {
    QStringList added;
    QStringList removed;

    static ClassLinkChange between(const QList<SchoolClass>& opened, const QList<SchoolClass>& chosen) {
        QStringList before;
        for (const SchoolClass& schoolClass : opened)
            before.append(schoolClass.id);
        QStringList after;
        for (const SchoolClass& schoolClass : chosen)
            after.append(schoolClass.id);
        ClassLinkChange change;
        for (const QString& id : after)
            if (!before.contains(id) && !change.added.contains(id)) change.added.append(id);
        for (const QString& id : before)
            if (!after.contains(id) && !change.removed.contains(id)) change.removed.append(id);
        return change;
    }
    bool isEmpty() const { return added.isEmpty() && removed.isEmpty(); }
};

Q_DECLARE_METATYPE(EducatorProfile)
