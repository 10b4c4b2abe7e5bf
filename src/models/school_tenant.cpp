/*
 * Reads a `school_tenants` row into SchoolTenant and builds the partial update used by the profile
 * editor. fromJson accepts the snake-case column names and, for many keys, a camel-case fallback
 * key, so it reads either form. profileUpdate writes the same sixteen keys as
 * SchoolProfile::toTenantUpdate. The booking-deadline text is delegated to BookingDeadline, so the
 * stored format comes from one place.
 */
#include "models/school_tenant.h"

#include "models/booking_deadline.h"
#include "models/json_reader.h"

using namespace Qt::StringLiterals;

SchoolTenant SchoolTenant::fromJson(const QJsonObject& map) {
    const models::JsonReader r(map, u"school_tenants"_s);
    SchoolTenant t;
    // An id is not required: a map without one gives an empty id.
    t.id = r.text(u"id"_s, QString());
    // Name, phone, email, address, pec, iban, the authorising-act texts and the billing texts are
    // read only under their snake-case keys.
    t.name = r.optionalText(u"name"_s);
    t.denomination = r.text(u"denomination"_s, QString());
    t.logoUrl = r.optionalText(u"logo_url"_s, u"logoUrl"_s);
    t.phone = r.optionalText(u"phone"_s);
    t.email = r.optionalText(u"email"_s);
    t.address = r.optionalText(u"address"_s);
    t.city = r.text(u"city"_s, QString());
    t.province = r.text(u"province"_s, QString());
    t.zipCode = r.text(u"zip_code"_s, QString(), u"zipCode"_s);
    t.subjectType = r.text(u"subject_type"_s, QString(), u"subjectType"_s);
    t.fiscalCode = r.text(u"fiscal_code"_s, QString(), u"fiscalCode"_s);
    t.vatNumber = r.optionalText(u"vat_number"_s, u"vatNumber"_s);
    t.legalForm = r.optionalText(u"legal_form"_s, u"legalForm"_s);
    t.pec = r.optionalText(u"pec"_s);
    t.sdiCode = r.optionalText(u"sdi_code"_s, u"sdiCode"_s);
    t.iban = r.optionalText(u"iban"_s);
    t.determinaNumber = r.optionalText(u"determina_number"_s);
    t.determinaDate = r.optionalText(u"determina_date"_s);
    t.determinaIssuer = r.optionalText(u"determina_issuer"_s);
    t.billingAddress = r.optionalText(u"billing_address"_s);
    t.billingName = r.optionalText(u"billing_name"_s);
    t.contactName = r.text(u"contact_name"_s, QString(), u"contactName"_s);
    t.contactLastName = r.text(u"contact_last_name"_s, QString(), u"contactLastName"_s);
    t.contactPhone = r.text(u"contact_phone"_s, QString(), u"contactPhone"_s);
    t.contactEmail = r.text(u"contact_email"_s, QString(), u"contactEmail"_s);
    t.stripeAccountId = r.optionalText(u"stripe_account_id"_s, u"stripeAccountId"_s);
    t.stripeConnected = r.flag(u"stripe_connected"_s, false, u"stripeConnected"_s);
    // A missing status reads as "PENDING", the same as the field's default.
    t.stripeStatus = r.text(u"stripe_status"_s, u"PENDING"_s, u"stripeStatus"_s);
    t.stripeOnboardingCompleted =
        r.flag(u"stripe_onboarding_completed"_s, false, u"stripeOnboardingCompleted"_s);
    t.paymentsEnabled = r.flag(u"payments_enabled"_s, false, u"paymentsEnabled"_s);
    t.payoutsEnabled = r.flag(u"payouts_enabled"_s, false, u"payoutsEnabled"_s);
    // Without a `weekly_schedule` object the field stays empty, and SchoolSetup::fromTenant then
    // keeps its default week.
    if (const auto schedule = r.optionalObject(u"weekly_schedule"_s))
        t.weeklySchedule = WeeklySchedule::fromJson(*schedule);
    t.isSetupCompleted = r.flag(u"is_setup_completed"_s, false);
    // The canteen reads as enabled when the flag is missing.
    t.canteenEnabled = r.flag(u"canteen_enabled"_s, true);
    t.canteenBookingDeadline = r.optionalText(u"canteen_booking_deadline"_s);
    return t;
}

QJsonObject SchoolTenant::profileUpdate(const std::optional<QString>& logoUrl) const {
    // Every absent optional is written as this empty text, so the update sets those columns to
    // empty instead of leaving them out.
    const QString none;
    QJsonObject values{
        {u"name"_s, name.value_or(none)},
        {u"denomination"_s, denomination},
        {u"email"_s, email.value_or(none)},
        {u"phone"_s, phone.value_or(none)},
        {u"address"_s, address.value_or(none)},
        {u"city"_s, city},
        {u"billing_address"_s, billingAddress.value_or(none)},
        {u"billing_name"_s, billingName.value_or(none)},
        {u"fiscal_code"_s, fiscalCode},
        {u"vat_number"_s, vatNumber.value_or(none)},
        {u"pec"_s, pec.value_or(none)},
        {u"sdi_code"_s, sdiCode.value_or(none)},
        {u"iban"_s, iban.value_or(none)},
        {u"determina_number"_s, determinaNumber.value_or(none)},
        {u"determina_date"_s, determinaDate.value_or(none)},
        {u"determina_issuer"_s, determinaIssuer.value_or(none)},
    };
    if (logoUrl) values.insert(u"logo_url"_s, *logoUrl);
    return values;
}

bool SchoolTenant::hasFiscalIdentity() const {
    // Uses the same rule as SchoolProfile::hasFiscalIdentity, with an absent VAT number counted as
    // blank.
    return !fiscalCode.trimmed().isEmpty() || !vatNumber.value_or(QString()).trimmed().isEmpty();
}

QString SchoolTenant::bookingDeadlineText(QTime time) {
    // Delegating to BookingDeadline keeps the written form the same as the one BookingDeadline
    // reads.
    return BookingDeadline::fromTime(time).storedText();
}
