#include "models/school_profile.h"

#include "models/json_reader.h"

using namespace Qt::StringLiterals;

const QStringList& SchoolProfile::keys() {
    static const QStringList all{
        u"name"_s,
        u"denomination"_s,
        u"email"_s,
        u"phone"_s,
        u"address"_s,
        u"city"_s,
        u"billing_address"_s,
        u"billing_name"_s,
        u"fiscal_code"_s,
        u"vat_number"_s,
        u"pec"_s,
        u"sdi_code"_s,
        u"iban"_s,
        u"determina_number"_s,
        u"determina_date"_s,
        u"determina_issuer"_s,
    };
    return all;
}

SchoolProfile SchoolProfile::fromTenantRow(const QJsonObject& row) {
    SchoolProfile profile;
    for (const QString& key : keys())
        profile.setText(key, models::jsonValueText(row.value(key)));
    return profile;
}

bool SchoolProfile::hasFiscalIdentity() const {
    return !text(u"fiscal_code"_s).trimmed().isEmpty() || !text(u"vat_number"_s).trimmed().isEmpty();
}

QJsonObject SchoolProfile::toTenantUpdate(const std::optional<QString>& logoUrl) const {
    QJsonObject values;
    for (const QString& key : keys())
        values.insert(key, text(key));
    if (logoUrl) values.insert(u"logo_url"_s, *logoUrl);
    return values;
}
