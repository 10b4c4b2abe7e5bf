#pragma once

#include "models/user_role.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

// A star rating of the school with an optional comment: a `school_feedbacks` row.
struct SchoolFeedback {
    QString id; // empty for a new one; the backend assigns it and the creation time
    QDateTime createdAt;
    QString schoolId;
    QString userId;
    QString userName; // first and last name joined by a blank
    QString userRole; // "GENITORE" or "EDUCATORE"
    int rating = 0;   // 1 to 5
    std::optional<QString> comment;

    static SchoolFeedback fromJson(const QJsonObject& row);
    // {school_id, user_id, user_name, user_role, rating, comment}, plus `id` only when it is not empty;
    // never `created_at`.
    QJsonObject toJson() const;

    // The stored author role: "GENITORE" for a parent, "EDUCATORE" for every other role.
    static QString roleText(UserRole role);

    bool operator==(const SchoolFeedback&) const = default;
};

Q_DECLARE_METATYPE(SchoolFeedback)
