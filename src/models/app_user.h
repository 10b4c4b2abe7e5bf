#pragma once

#include "models/user_role.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

// The signed-in person's profile: one `profiles` row. The application only reads whole profiles; its
// writes to `profiles` are partial column updates made by the services.
struct AppUser {
    QString id;
    QString schoolId;
    QString firstName;
    QString lastName;
    QString email;
    UserRole role = UserRole::unknown;
    bool isApproved = false;
    std::optional<QString> gender;
    std::optional<QString> phoneNumber;
    std::optional<QString> documentId;
    std::optional<QString> fiscalCode;
    std::optional<QString> address;
    std::optional<QString> relation;
    bool requiresPasswordChange = false;
    std::optional<QString> billingName;
    std::optional<QString> vatNumber;
    std::optional<QString> sdiCode;
    std::optional<QString> pec;
    std::optional<QDateTime> createdAt;

    // Throws models::ReadError when a required column is missing or not text.
    static AppUser fromJson(const QJsonObject& row);

    // First name, a blank and last name.
    QString fullName() const { return firstName + u' ' + lastName; }

    bool operator==(const AppUser&) const = default;
};

Q_DECLARE_METATYPE(AppUser)
