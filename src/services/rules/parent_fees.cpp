/*
 * Places a parent's fee in a block of the payment sheet or of the fees page from its paid and
 * confirmed flags, tells whether it is overdue, and picks the fees of one child or of several
 * children, latest due first.
 */
#include "services/rules/parent_fees.h"

#include <QSet>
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
    // Confirmation wins here even when isPaidByParent is false.
    if (fee.isConfirmedByAdmin) return SheetBlock::confirmed;
    if (!fee.isPaidByParent) return SheetBlock::bankTransfer;
    return SheetBlock::awaitingVerification;
}

PageBlock pageBlock(const SchoolFee& fee) {
    if (fee.isPaidByParent && !fee.isConfirmedByAdmin) return PageBlock::awaitingVerification;
    if (fee.isPaidByParent && fee.isConfirmedByAdmin) return PageBlock::confirmed;
    // A fee that is confirmed but not paid by the parent lands here, while sheetBlock shows it as
    // confirmed.
    return PageBlock::report;
}

bool isOverdue(const SchoolFee& fee, const QDateTime& now) {
    // An invalid due date is never overdue. A fee the parent has paid is never overdue, even
    // before it is confirmed.
    return !fee.isPaidByParent && fee.dueDate.isValid() && fee.dueDate < now;
}

QList<SchoolFee> feesOfChild(const QList<SchoolFee>& fees, const QString& childId) {
    QList<SchoolFee> kept;
    for (const SchoolFee& fee : fees)
        if (fee.childId == childId) kept.append(fee);
    return latestDueFirst(std::move(kept));
}

QList<SchoolFee> feesOfChildren(const QList<SchoolFee>& fees, const QList<ChildProfile>& children) {
    // A child listed twice adds one id, so each fee is kept at most once.
    QSet<QString> ids;
    for (const ChildProfile& child : children)
        ids.insert(child.id);
    QList<SchoolFee> kept;
    for (const SchoolFee& fee : fees)
        if (ids.contains(fee.childId)) kept.append(fee);
    return latestDueFirst(std::move(kept));
}

} // namespace parentFees
