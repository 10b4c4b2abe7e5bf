#pragma once

// A fee as the parents' rules meet it: only its child, due day and the two flags vary.

#include "models/school_fee.h"

#include <QDateTime>
#include <QString>

inline SchoolFee fee(const QString& id, const QString& child, const QDateTime& due, bool paid = false,
                     bool confirmed = false) {
    SchoolFee f;
    f.id = id;
    f.childId = child;
    f.description = QStringLiteral("Retta Marzo");
    f.amount = 250;
    f.dueDate = due;
    f.isPaidByParent = paid;
    f.isConfirmedByAdmin = confirmed;
    return f;
}
