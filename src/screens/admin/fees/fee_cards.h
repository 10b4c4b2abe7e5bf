#pragma once

// The rows of the fees page: the card of a fee in "Da Verificare" / "Da Pagare", the card of a fee in the
// monthly overview, and the overview's blue panel of the month's figures.

#include "models/child_profile.h"
#include "models/school_fee.h"
#include "services/rules/fee_board.h"

#include <QCoroTask>
#include <QString>
#include <functional>

class ListTile;
class QWidget;

struct FeeCardActions {
    std::function<QCoro::Task<>(SchoolFee)> confirm; // "CONFERMA RICEZIONE BONIFICO", one at a time
    std::function<void(SchoolFee)> remove;
    std::function<void(QString)> openReceipt;
};

// `verifying`: the card of "Da Verificare", with the confirm button.
ListTile* feeCard(const SchoolFee& fee, const ChildProfile& child, bool verifying,
                  const FeeCardActions& actions);

// `child` null: "Bambino sconosciuto".
ListTile* monthFeeCard(const SchoolFee& fee, const ChildProfile* child, const FeeCardActions& actions);

QWidget* monthFiguresPanel(const feeBoard::MonthFigures& figures);

// The name line of a fee's card: the child's first and last name, or "Bambino sconosciuto".
QString childNameLine(const ChildProfile* child);
