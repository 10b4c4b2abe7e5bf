/*
 * Separate rules for the administrator's fee board: tab membership, search, month selection, and
 * the month's paid figures, which figuresOf counts for line() to render.
 */
#include "services/rules/fee_board.h"

#include "utils/italian_date.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace feeBoard {

const ChildProfile* childOf(const SchoolFee& fee, const QList<ChildProfile>& children) {
    for (const ChildProfile& child : children)
        if (child.id == fee.childId) return &child;
    return nullptr;
}

QString plainAmountText(double amount) {
    // FloatingPointShortest gives the fewest digits that read back as the same double.
    // QString::number always writes a point, never a locale comma, so 270.5 stays "270.5".
    QString text = QString::number(amount, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.')) text += u".0"_s;
    return text;
}

bool isListedIn(const SchoolFee& fee, Tab tab) {
    switch (tab) {
    case Tab::toVerify:
        return fee.isPaidByParent && !fee.isConfirmedByAdmin;
    case Tab::toPay:
        return !fee.isPaidByParent;
    case Tab::monthly:
        return true;
    }
    // Reached only with a value outside the enum.
    return false;
}

bool matches(const SchoolFee& fee, const ChildProfile* child, const QString& term, Tab tab) {
    if (term.isEmpty()) return true;
    // The term is lowered again here, so a caller may pass it in any case.
    const QString q = term.toLower();
    if (fee.description.toLower().contains(q)) return true;
    if (tab != Tab::monthly && plainAmountText(fee.amount).contains(q)) return true;
    // Without a child, only the description and the amount can match.
    if (!child) return false;
    return child->childInfo.firstName.toLower().contains(q) ||
           child->childInfo.lastName.toLower().contains(q);
}

QDate monthOf(const QDate& day) {
    return QDate(day.year(), day.month(), 1);
}

bool isDueIn(const SchoolFee& fee, const QDate& month) {
    const QDate due = fee.dueDate.toLocalTime().date();
    return due.year() == month.year() && due.month() == month.month();
}

QString monthTitle(const QDate& month) {
    // The year is padded to four digits with zeros.
    return ItalianDate::capitalized(ItalianDate::monthName(month.month())) + u' ' +
           u"%1"_s.arg(month.year(), 4, 10, QChar(u'0'));
}

QString MonthFigures::line() const {
    if (total == 0) return u"Nessuna retta registrata per questo mese"_s;
    // Whole numbers only, so that half a percent always rounds up (1 of 8 is 12.5: 13).
    const int percent = (200 * paid + total) / (2 * total);
    return u"%1 su %2 rette pagate  •  %3%"_s.arg(paid).arg(total).arg(percent);
}

MonthFigures figuresOf(const QList<SchoolFee>& monthFees) {
    MonthFigures figures;
    figures.total = int(monthFees.size());
    for (const SchoolFee& fee : monthFees)
        if (fee.isConfirmedByAdmin) ++figures.paid;
    return figures;
}

} // namespace feeBoard
