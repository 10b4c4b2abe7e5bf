#include "services/rules/parent_fees.h"

#include <algorithm>

namespace parentFees {

namespace {

QList<SchoolFee> latestDueFirst(QList<SchoolFee> fees) {
    std::stable_sort(fees.begin(), fees.end(),
                     [](const SchoolFee& a, const SchoolFee& b) { return a.dueDate > b.dueDate; });
    return fees;
}

} // namespace

SheetBlock sheetBlock(const SchoolFee& fee) {
    if (fee.isConfirmedByAdmin) return SheetBlock::confirmed;
    if (!fee.isPaidByParent) return SheetBlock::bankTransfer;
    return SheetBlock::awaitingVerification;
}

bool isOverdue(const SchoolFee& fee, const QDateTime& now) {
    return !fee.isPaidByParent && fee.dueDate.isValid() && fee.dueDate < now;
}

QList<SchoolFee> feesOfChild(const QList<SchoolFee>& fees, const QString& childId) {
    QList<SchoolFee> kept;
    for (const SchoolFee& fee : fees)
        if (fee.childId == childId) kept.append(fee);
    return latestDueFirst(std::move(kept));
}

} // namespace parentFees
