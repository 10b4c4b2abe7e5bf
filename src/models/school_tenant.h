#pragma once

#include "models/weekly_schedule.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <optional>

// The school: one `school_tenants` row. It has no whole-row writer: the row is changed only by partial
// column maps (the profile editor's is profileUpdate).
struct SchoolTenant {
    QString id;
    // Absent and empty are told apart: the school card shows its own text for an absent one only.
    std::optional<QString> name;
    QString denomination;
    std::optional<QString> logoUrl;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    QString city;
    QString province;
    QString zipCode;
    QString subjectType;
    QString fiscalCode;
    std::optional<QString> vatNumber;
    std::optional<QString> legalForm;
    std::optional<QString> pec;
    std::optional<QString> sdiCode;
    std::optional<QString> iban;
    std::optional<QString> determinaNumber;
    std::optional<QString> determinaDate;
    std::optional<QString> determinaIssuer;
    std::optional<QString> billingAddress;
    std::optional<QString> billingName;
    QString contactName;
    QString contactLastName;
    QString contactPhone;
    QString contactEmail;
    std::optional<QString> stripeAccountId;
    bool stripeConnected = false;
    QString stripeStatus = QStringLiteral("PENDING");
    bool stripeOnboardingCompleted = false;
    bool paymentsEnabled = false;
    bool payoutsEnabled = false;
    std::optional<WeeklySchedule> weeklySchedule;
    bool isSetupCompleted = false;
    bool canteenEnabled = true;
    std::optional<QString> canteenBookingDeadline;

    // Reads each key, several with a camel-case fallback; missing keys take their defaults. Throws
    // models::ReadError on a value of the wrong kind under any key.
    static SchoolTenant fromJson(const QJsonObject& map);

    // The sixteen identity, billing and authorising-act columns the school profile editor writes, each as
    // held (an absent one as an empty text; nothing trimmed), plus "logo_url" when a logo is given.
    QJsonObject profileUpdate(const std::optional<QString>& logoUrl) const;
    // Invoices need one of the two: a fiscal code or a VAT number that is not only blanks.
    bool hasFiscalIdentity() const;

    // The stored form of the canteen booking deadline: "HH:mm:00" (reading it: BookingDeadline).
    static QString bookingDeadlineText(QTime time);

    bool operator==(const SchoolTenant&) const = default;
};

Q_DECLARE_METATYPE(SchoolTenant)
