/*
 * Converts UserRole to its upper-case stored text and its lower-case route text, and reads stored
 * roles back. Reading never fails: anything that does not match becomes unknown.
 */
#include "models/user_role.h"

#include "models/enum_names.h"
#include "models/json_reader.h"

using namespace Qt::StringLiterals;

namespace {
constexpr std::array<QStringView, 4> roleNames{u"ADMIN", u"EDUCATOR", u"PARENT", u"DELEGATE"};
// Has a fifth entry for unknown, unlike roleNames, so lowerName(UserRole::unknown) gives
// "unknown".
constexpr std::array<QStringView, 5> lowerNames{u"admin", u"educator", u"parent", u"delegate", u"unknown"};
} // namespace

QString storedName(UserRole role) {
    return models::enumName(roleNames, role);
}

QString lowerName(UserRole role) {
    return models::enumName(lowerNames, role);
}

UserRole userRoleFromStored(const QString& text) {
    return models::enumFromName<UserRole>(roleNames, text.toUpper()).value_or(UserRole::unknown);
}

UserRole userRoleFromStored(const QJsonValue& value) {
    // Null and undefined map to unknown directly; any other value goes through its text and the
    // upper-cased lookup.
    if (value.isUndefined() || value.isNull()) return UserRole::unknown;
    return userRoleFromStored(models::jsonValueText(value));
}
