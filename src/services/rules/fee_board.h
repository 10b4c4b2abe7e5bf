#pragma once

// The administrator's fee board as plain rules: which fees each tab lists, the shared search (the two
// lists also search the amount, the monthly overview does not) and the month's figures.

#include "models/child_profile.h"
#include "models/school_fee.h"

#include <QDate>
#include <QList>
#include <QString>

namespace feeBoard {

enum class Tab { toVerify, toPay, monthly };

// The fee's child: the first of the list with its id; null when the list has none.
const ChildProfile* childOf(const SchoolFee& fee, const QList<ChildProfile>& children);

// The shortest decimal writing of the amount with at least one digit after the point: "270.0", "270.5".
QString plainAmountText(double amount);

// Whether a fee belongs in a list tab by its two flags alone; a confirmed fee the parent never reported
// stays in "Da Pagare".
bool isListedIn(const SchoolFee& fee, Tab tab);

// `term`: the typed text without the blanks around it (empty matches all). Case is ignored. The list tabs
// search the description, the amount's plain text and the child's names; the overview all but the amount.
bool matches(const SchoolFee& fee, const ChildProfile* child, const QString& term, Tab tab);

// The first day of the month; a step of ±1 month.
QDate monthOf(const QDate& day);
bool isDueIn(const SchoolFee& fee, const QDate& month);
// "Dicembre 2024".
QString monthTitle(const QDate& month);

struct MonthFigures {
    int total = 0;
    int paid = 0; // confirmed by the school, whatever the parent reported
    int toPay() const { return total - paid; }
    double progress() const { return total == 0 ? 0.0 : double(paid) / total; }
    // "2 su 3 rette pagate  •  67%" (half a percent rounds up); no fee: "Nessuna retta registrata per questo
    // mese".
    QString line() const;
};
MonthFigures figuresOf(const QList<SchoolFee>& monthFees);

} // namespace feeBoard
