#pragma once

// The families' fees sheet for one child, opened from the child's tab of the home: the child's fees, the
// latest due first, each with its amount, due date (red once overdue) and state: confirmed by the school
// (with "SCARICA FATTURA" once the invoice is there), to pay (the IBAN to transfer to and "SEGNA COME
// SALDATA", which reports the transfer after a question), or waiting for the school's check. It follows the
// live fee list (every fee not confirmed yet and those due in the current school year): loading, an error
// card with its retry when the list cannot be read, "Nessuna retta da pagare." only when it holds none of
// the child's. The fees of earlier school years, with their invoices, are read a year at a time on request
// ("Mostra l'anno scolastico …" under the list).

#include "models/child_profile.h"
#include "models/school_fee.h"
#include "widgets/app_ui.h"
#include "widgets/older_items.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class AsyncBody;
class PremiumCard;
class QVBoxLayout;

class FamilyFeesSheet : public QWidget {
    Q_OBJECT

public:
    using Result = bool;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true, .heightFactor = 0.9}; }

    FamilyFeesSheet(const ScreenContext& context, const ChildProfile& child, QWidget* parent = nullptr);

    const ChildProfile& child() const { return m_child; }
    AsyncBody* body() const { return m_body; }
    // One card per fee shown, in order; each is named "feeCard" and carries the fee's id as "feeId".
    QList<PremiumCard*> cards() const;
    bool isEmptyShown() const;

    // "SEGNA COME SALDATA": the question, then the report.
    QCoro::Task<> confirmPayment(SchoolFee fee);

private:
    QWidget* build(const QList<SchoolFee>& schoolFees, QWidget* shown);
    PremiumCard* card(const SchoolFee& fee);
    QWidget* bankTransferBlock(const SchoolFee& fee, QWidget* parent);

    ScreenContext m_context;
    ChildProfile m_child;
    OlderItems<SchoolFee>* m_older = nullptr;
    AsyncBody* m_body = nullptr;
    QPointer<SearchableList<SchoolFee>> m_list; // kept across reloads
};
