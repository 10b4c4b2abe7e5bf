/*
 * Drives every SchoolProfile read and write from one table that pairs each tenant column key with
 * a pointer to the member that holds it. fromTenantRow, text, setText and toTenantUpdate all walk
 * that table, so adding a column there is enough for all of them. keys() is derived from the same
 * table, in the same order.
 */
#include "models/school_profile.h"

#include "models/json_reader.h"

using namespace Qt::StringLiterals;

const QList<SchoolProfile::Column>& SchoolProfile::columns() {
    // Built once, on the first call, as a function-local static, and shared by every later call.
    static const QList<Column> all{
        {u"name"_s, &SchoolProfile::name},
        {u"denomination"_s, &SchoolProfile::denomination},
        {u"email"_s, &SchoolProfile::email},
        {u"phone"_s, &SchoolProfile::phone},
        {u"address"_s, &SchoolProfile::address},
        {u"city"_s, &SchoolProfile::city},
        {u"billing_address"_s, &SchoolProfile::billingAddress},
        {u"billing_name"_s, &SchoolProfile::billingName},
        {u"fiscal_code"_s, &SchoolProfile::fiscalCode},
        {u"vat_number"_s, &SchoolProfile::vatNumber},
        {u"pec"_s, &SchoolProfile::pec},
        {u"sdi_code"_s, &SchoolProfile::sdiCode},
        {u"iban"_s, &SchoolProfile::iban},
        {u"determina_number"_s, &SchoolProfile::determinaNumber},
        {u"determina_date"_s, &SchoolProfile::determinaDate},
        {u"determina_issuer"_s, &SchoolProfile::determinaIssuer},
    };
    return all;
}

const QStringList& SchoolProfile::keys() {
    static const QStringList all = [] {
        QStringList list;
        for (const Column& column : columns())
            list.append(column.key);
        return list;
    }();
    return all;
}

SchoolProfile SchoolProfile::fromTenantRow(const QJsonObject& row) {
    SchoolProfile profile;
    for (const Column& column : columns())
        profile.*column.member = models::jsonValueText(row.value(column.key));
    return profile;
}

QString SchoolProfile::text(const QString& key) const {
    for (const Column& column : columns())
        if (column.key == key) return this->*column.member;
    return {};
}

void SchoolProfile::setText(const QString& key, const QString& text) {
    for (const Column& column : columns())
        if (column.key == key) this->*column.member = text;
}

bool SchoolProfile::hasFiscalIdentity() const {
    // Blanks alone do not count. A fiscal code of "  " with a VAT number of "123" still gives
    // true, and when both are blank the result is false.
    return !fiscalCode.trimmed().isEmpty() || !vatNumber.trimmed().isEmpty();
}

QJsonObject SchoolProfile::toTenantUpdate(const std::optional<QString>& logoUrl) const {
    QJsonObject values;
    // Every column is written on each save, whether or not it changed.
    for (const Column& column : columns())
        values.insert(column.key, this->*column.member);
    // Without a logo the key is absent, so the update does not touch `logo_url`.
    if (logoUrl) values.insert(u"logo_url"_s, *logoUrl);
    return values;
}
