/*
 * Stateless helpers for the family registration form. Each works on its inputs alone and reads or
 * writes nothing else.
 */
#include "services/rules/registration_rules.h"

using namespace Qt::StringLiterals;

namespace registration {

QString composeBillingAddress(const QString& street, const QString& postCode, const QString& city,
                              const QString& country) {
    return u"%1, %2 %3 (%4)"_s.arg(street.trimmed(), postCode.trimmed(), city.trimmed(), country.trimmed());
}

bool residenceReplaces(const QString& target, const QString& residence) {
    // "Via Roma" (8 characters) gives way to "Via Roma 12" (11), but "Corso Italia" stays against
    // "Via Po" because it is longer and different.
    return target.isEmpty() || target == residence || target.size() < residence.size();
}

QString normalizedEmail(const QString& email) {
    return email.trimmed().toLower();
}

bool isCheckableEmail(const QString& email) {
    return normalizedEmail(email).contains(u'@');
}

QString birthDateText(const QDate& date) {
    // 5 March 2020 becomes 5/3/2020.
    return date.toString(u"d/M/yyyy"_s);
}

} // namespace registration
