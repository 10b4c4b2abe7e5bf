/*
 * Reads one profile row into AppUser through a JsonReader named after the table: required columns
 * go through requiredText, optional ones stay empty when absent, and the flags default to false.
 */
#include "models/app_user.h"

#include "models/iso_date_time.h"
#include "models/json_reader.h"

using namespace Qt::StringLiterals;

AppUser AppUser::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, u"profiles"_s);
    AppUser user;
    user.id = r.requiredText(u"id"_s);
    user.schoolId = r.requiredText(u"school_id"_s);
    user.firstName = r.requiredText(u"first_name"_s);
    user.lastName = r.requiredText(u"last_name"_s);
    user.email = r.requiredText(u"email"_s);
    // The role is passed to userRoleFromStored as a raw JSON value, bypassing the reader, so how a
    // missing or odd role is read depends entirely on that function.
    user.role = userRoleFromStored(row.value(u"role"_s));
    user.isApproved = r.flag(u"is_approved"_s, false);
    user.gender = r.optionalText(u"gender"_s);
    user.phoneNumber = r.optionalText(u"phone_number"_s);
    user.documentId = r.optionalText(u"document_id"_s);
    user.fiscalCode = r.optionalText(u"fiscal_code"_s);
    user.address = r.optionalText(u"address"_s);
    user.relation = r.optionalText(u"relation"_s);
    user.requiresPasswordChange = r.flag(u"requires_password_change"_s, false);
    user.billingName = r.optionalText(u"billing_name"_s);
    user.vatNumber = r.optionalText(u"vat_number"_s);
    user.sdiCode = r.optionalText(u"sdi_code"_s);
    user.pec = r.optionalText(u"pec"_s);
    // A creation time that cannot be read is not worth losing the profile over.
    if (const auto created = r.lenientText(u"created_at"_s))
        user.createdAt = models::parseIsoDateTime(*created);
    return user;
}
