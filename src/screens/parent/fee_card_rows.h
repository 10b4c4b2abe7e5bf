#pragma once

// The rows the parents' two fee views share on a fee's card: the description with the amount, the due
// date (red and bold once the fee is overdue at `now`), and a tinted box that tells the fee's state.

#include "models/school_fee.h"

#include <QColor>
#include <QDateTime>
#include <QString>

class QLabel;
class QWidget;

namespace feecard {

// The description and "€270.00".
QWidget* headingRow(const SchoolFee& fee, QWidget* parent = nullptr);
// An event icon and "Scadenza: dd MMM yyyy"; the label (named "feeDueLabel") carries the property
// "overdue".
QWidget* dueRow(const SchoolFee& fee, const QDateTime& now, QWidget* parent = nullptr);
// A box tinted in `colour` with the icon and the bold text (named "feeStateLabel"), and `trailing` (an
// action) at its end when given.
QWidget* stateBox(char32_t icon, const QColor& colour, const QString& text, QWidget* trailing = nullptr,
                  QWidget* parent = nullptr);

} // namespace feecard
