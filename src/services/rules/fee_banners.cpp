/*
 * Turns a child's unpaid fees into home-screen warnings: bannersFor keeps the fees due today or
 * earlier and asks bannerText for each line.
 */
#include "services/rules/fee_banners.h"

using namespace Qt::StringLiterals;

namespace feeBanner {

QString bannerText(Urgency urgency, int daysLate, const QString& description) {
    const QString quoted = u'"' + description + u"\"."_s;
    if (urgency == Urgency::dueToday) return u"Oggi scade la retta "_s + quoted;
    return u"Sei in ritardo di "_s + QString::number(daysLate) + u" giorni sulla retta "_s + quoted;
}

QList<FeeBanner> bannersFor(const QList<SchoolFee>& fees, const QString& childId, QDate today) {
    QList<FeeBanner> banners;
    for (const SchoolFee& fee : fees) {
        if (fee.childId != childId || !fee.isUnpaid()) continue;
        // The due day is the local calendar day of the stored moment, and an invalid date raises
        // no banner.
        const QDate due = fee.dueDate.toLocalTime().date();
        if (!due.isValid() || due > today) continue;
        const int days = int(due.daysTo(today));
        // For example, due on 3 March and viewed on 5 March gives days 2 and urgency late.
        const Urgency urgency = days == 0 ? Urgency::dueToday : Urgency::late;
        banners.append({fee.id, urgency, days, bannerText(urgency, days, fee.description)});
    }
    return banners;
}

} // namespace feeBanner
