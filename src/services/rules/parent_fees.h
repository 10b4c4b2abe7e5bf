#pragma once

// What the parents' fee views show of a fee. Its state lies in its two flags alone, and each view tests
// them in its own order: the child's sheet first asks whether the school confirmed it, the fees page first
// whether the family reported it, so a fee confirmed without a report reads confirmed in the sheet and still
// offers the report on the page.

#include "models/child_profile.h"
#include "models/school_fee.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace parentFees {

enum class SheetBlock {
    confirmed,           // "Pagamento Ricevuto e Confermato"
    bankTransfer,        // the IBAN and "SEGNA COME SALDATA"
    awaitingVerification // "In attesa di verifica della scuola"
};

enum class PageBlock {
    awaitingVerification, // "In attesa di verifica da parte della segreteria."
    confirmed,            // "Pagamento ricevuto e confermato."
    report                // "SEGNALA COME PAGATA"
};

SheetBlock sheetBlock(const SchoolFee& fee);
PageBlock pageBlock(const SchoolFee& fee);

// Not reported by the family and due before `now` (the moment, not the day). A reported fee never is.
bool isOverdue(const SchoolFee& fee, const QDateTime& now);

// The child's fees, the latest due first (equal moments keep the list's order).
QList<SchoolFee> feesOfChild(const QList<SchoolFee>& fees, const QString& childId);
// The fees of any of the children, the latest due first.
QList<SchoolFee> feesOfChildren(const QList<SchoolFee>& fees, const QList<ChildProfile>& children);

} // namespace parentFees
