#pragma once

// What the parents' fee sheet shows of a fee. Its state lies in its two flags alone, the school's
// confirmation first: a fee confirmed without a report reads confirmed.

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

SheetBlock sheetBlock(const SchoolFee& fee);

// Not reported by the family and due before `now` (the moment, not the day). A reported fee never is.
bool isOverdue(const SchoolFee& fee, const QDateTime& now);

// The child's fees, the latest due first (equal moments keep the list's order).
QList<SchoolFee> feesOfChild(const QList<SchoolFee>& fees, const QString& childId);

} // namespace parentFees
