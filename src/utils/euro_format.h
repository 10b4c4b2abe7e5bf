#pragma once

// The one place amounts in euro are written.

#include <QString>

namespace EuroFormat {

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
