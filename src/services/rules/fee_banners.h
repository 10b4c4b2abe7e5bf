#pragma once

// The warnings the parents' home puts over a child's tab: one per fee of that child that has fallen due and
// that nobody has settled yet (neither reported paid by the family nor confirmed by the school).

#include "models/school_fee.h"

#include <QDate>
#include <QList>
#include <QString>

namespace feeBanner {

enum class Urgency { dueToday, late };

struct FeeBanner {
    QString feeId;
    Urgency urgency = Urgency::dueToday;
    int daysLate = 0; // whole calendar days between the due day and today
    QString text;

    bool operator==(const FeeBanner&) const = default;
};

// The child's banners, in the order of `fees`. Days are counted on the calendar (a clock-change night is
// one day like any other); a fee due after today raises none.
QList<FeeBanner> bannersFor(const QList<SchoolFee>& fees, const QString& childId, QDate today);

// "Oggi scade la retta "…"." or "Sei in ritardo di n giorni sulla retta "…".".
QString bannerText(Urgency urgency, int daysLate, const QString& description);

} // namespace feeBanner
