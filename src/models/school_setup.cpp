/*
 * Moves the set-up wizard's values between the school's tenant row and the wizard. fromTenant
 * fills the editable values from a SchoolTenant that has been read. toTenantUpdate builds the map
 * the wizard saves, and skippedUpdate builds the map for skipping. storedColumns turns the same
 * tenant into the row values that the saved map is checked against, with absent texts as JSON
 * null.
 */
#include "models/school_setup.h"

using namespace Qt::StringLiterals;

namespace {

// Absent becomes JSON null, while present text, even empty text, stays text.
QJsonValue orNull(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

SchoolSetup SchoolSetup::fromTenant(const SchoolTenant& tenant) {
    SchoolSetup setup;
    setup.name = tenant.name.value_or(QString());
    setup.phone = tenant.phone.value_or(QString());
    setup.email = tenant.email.value_or(QString());
    setup.address = tenant.address.value_or(QString());
    // The tenant's fiscal code is a plain text, so it needs no fallback.
    setup.fiscalCode = tenant.fiscalCode;
    setup.vatNumber = tenant.vatNumber.value_or(QString());
    setup.sdiCode = tenant.sdiCode.value_or(QString());
    setup.iban = tenant.iban.value_or(QString());
    setup.canteenEnabled = tenant.canteenEnabled;
    setup.bookingDeadline = BookingDeadline::fromTenant(tenant);
    // Without a stored schedule, the wizard keeps WeeklySchedule::defaultSchedule.
    if (tenant.weeklySchedule) setup.week = *tenant.weeklySchedule;
    return setup;
}

QJsonObject SchoolSetup::toTenantUpdate(const std::optional<QString>& uploadedLogoUrl) const {
    // The deadline is normalised through BookingDeadline::storedText and the week through
    // WeeklySchedule::toJson, while storedColumns holds the deadline text exactly as the row had
    // it.
    QJsonObject values{
        {u"name"_s, name},
        {u"phone"_s, phone},
        {u"email"_s, email},
        {u"address"_s, address},
        {u"fiscal_code"_s, fiscalCode},
        {u"vat_number"_s, vatNumber},
        {u"sdi_code"_s, sdiCode},
        {u"iban"_s, iban},
        {u"canteen_enabled"_s, canteenEnabled},
        {u"canteen_booking_deadline"_s, bookingDeadline.storedText()},
        {u"weekly_schedule"_s, week.toJson()},
        {u"is_setup_completed"_s, true},
    };
    if (uploadedLogoUrl) values.insert(u"logo_url"_s, *uploadedLogoUrl);
    return values;
}

QJsonObject SchoolSetup::skippedUpdate() {
    return QJsonObject{{u"is_setup_completed"_s, true}};
}

QJsonObject SchoolSetup::storedColumns(const SchoolTenant& tenant) {
    return QJsonObject{
        {u"name"_s, orNull(tenant.name)},
        {u"phone"_s, orNull(tenant.phone)},
        {u"email"_s, orNull(tenant.email)},
        {u"address"_s, orNull(tenant.address)},
        {u"fiscal_code"_s, tenant.fiscalCode},
        {u"vat_number"_s, orNull(tenant.vatNumber)},
        {u"sdi_code"_s, orNull(tenant.sdiCode)},
        {u"iban"_s, orNull(tenant.iban)},
        {u"canteen_enabled"_s, tenant.canteenEnabled},
        {u"canteen_booking_deadline"_s, orNull(tenant.canteenBookingDeadline)},
        {u"weekly_schedule"_s,
         tenant.weeklySchedule ? QJsonValue(tenant.weeklySchedule->toJson()) : QJsonValue(QJsonValue::Null)},
        {u"logo_url"_s, orNull(tenant.logoUrl)},
    };
}
