#pragma once

// The plain rules of the family registration: how the billing address is composed, when the residence
// is copied into the fields it prefills, how e-mails are compared, and the password's minimum length.

#include <QDate>
#include <QString>

namespace registration {

inline constexpr int minPasswordLength = 6;

// "S, P C (N)" with every part trimmed.
QString composeBillingAddress(const QString& street, const QString& postCode, const QString& city,
                              const QString& country);

// Whether a field that the residence prefills takes the new residence text: when it is empty, equal to
// it, or shorter. A different text at least as long is the user's own and stays.
bool residenceReplaces(const QString& target, const QString& residence);

// Trimmed and lower-cased, as accounts and profiles store e-mails.
QString normalizedEmail(const QString& email);

// Whether a text is worth asking the backend about: something with an "@".
bool isCheckableEmail(const QString& email);

// Day/month/year without leading zeros.
QString birthDateText(const QDate& date);

} // namespace registration
