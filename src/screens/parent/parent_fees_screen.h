#pragma once

// "/parent/fees": the fees of all the parent's children (those the parent heads or is a guardian of), the
// latest due first, each card with the child's name, the due date (red once overdue) and its state: waiting
// for the school's check, confirmed (with the invoice's PDF button once it is there), or "SEGNALA COME
// PAGATA", which reports the transfer after a question. The body follows the live fee list (loading and
// errors included): every fee not confirmed yet and those due in the current school year; the fees of
// earlier school years are read a year at a time on request. The children are read with it: they choose
// the fees shown, so the page waits for both and shows the error card when either is refused.

#include "models/child_profile.h"
#include "models/school_fee.h"
#include "widgets/older_items.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class AsyncBody;
class PremiumCard;

class ParentFeesScreen : public QWidget {
    Q_OBJECT

public:
    explicit ParentFeesScreen(const ScreenContext& context, QWidget* parent = nullptr);

    AsyncBody* body() const { return m_body; }
    // One card per fee shown, in order; each is named "feeCard" and carries the fee's id as "feeId".
    QList<PremiumCard*> cards() const;

    // "SEGNALA COME PAGATA": the question, then the report.
    QCoro::Task<> confirmPayment(SchoolFee fee);

private:
    QWidget* build(const QList<SchoolFee>& schoolFees, const QList<ChildProfile>& children, QWidget* shown);
    PremiumCard* card(const SchoolFee& fee, QWidget* parent);

    ScreenContext m_context;
    QList<ChildProfile> m_children;
    OlderItems<SchoolFee>* m_older = nullptr;
    AsyncBody* m_body = nullptr;
    QPointer<SearchableList<SchoolFee>> m_list; // kept across reloads
};
