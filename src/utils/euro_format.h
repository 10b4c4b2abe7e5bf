#pragma once

// The one place amounts in euro are written. Every text rounds the amount once, to whole cents first, so a
// stored amount that is not whole cents reads the same on every page and on the invoice.

#include <QString>

namespace EuroFormat {

// The amount in whole cents, half a cent away from zero.
qint64 cents(double amount);
// "€270.00": the sign first, two decimals, a point as separator, no grouping.
QString prefixed(double amount);
// "270€", "85.50€": two decimals with ".00" dropped, the sign after.
QString compactSuffix(double amount);
// "1.234,50 €": Italian grouping and decimal comma.
QString italian(double amount);
// Two decimals with a point, no sign ("270.00"), for editable fields.
QString plain(double amount);
// Reads "270", "85,5", "85.50", "€ 1.234,50"; *ok is false when the text is not an amount.
double parse(const QString& text, bool* ok = nullptr);

} // namespace EuroFormat
