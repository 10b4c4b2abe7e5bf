#pragma once

// What the first-run set-up wizard edits: the school's identity and billing texts, its weekly hours and
// the canteen module, written in one update of the school's row that also marks the set-up as done.

#include "models/booking_deadline.h"
#include "models/school_tenant.h"
#include "models/weekly_schedule.h"

#include <QJsonObject>
#include <QString>
#include <optional>

struct SchoolSetup {
    QString name;
    QString phone;
    QString email;
    QString address;
    QString fiscalCode;
    QString vatNumber;
    QString sdiCode; // also where a certified e-mail address goes: the wizard never writes "pec"
    QString iban;
    bool canteenEnabled = true;
    BookingDeadline bookingDeadline;
    WeeklySchedule week = WeeklySchedule::defaultSchedule();

    // The wizard's values for a school already (partly) set up: absent texts read as empty, the deadline
    // through BookingDeadline, the stored week replacing the default one when there is one.
    static SchoolSetup fromTenant(const SchoolTenant& tenant);

    // Every key of a full set-up, texts as typed (not trimmed), "is_setup_completed" true, and
    // "logo_url" only when a new logo was uploaded: without one the school keeps its logo.
    QJsonObject toTenantUpdate(const std::optional<QString>& uploadedLogoUrl) const;
    // "Salta per ora": the set-up is marked as done and nothing typed is kept.
    static QJsonObject skippedUpdate();

    // The columns the wizard writes, "logo_url" among them, as the row holds them (none as null): the
    // opening its guarded write compares with.
    static QJsonObject storedColumns(const SchoolTenant& tenant);

    bool operator==(const SchoolSetup&) const = default;
};
