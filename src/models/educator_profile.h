#pragma once

#include "models/school_class.h"

#include <QList>
#include <QMetaType>
#include <QString>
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

    // First name, a blank and last name, trimmed.
    static QString nameFrom(const QString& firstName, const QString& lastName) {
        return (firstName + u' ' + lastName).trimmed();
    }

    bool operator==(const EducatorProfile&) const = default;
};

Q_DECLARE_METATYPE(EducatorProfile)
