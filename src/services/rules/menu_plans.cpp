/*
 * Gives a menu plan's status from local-midnight bounds, proposes the editor's default start and
 * end dates and its picker bounds, and turns the five typed day cards into the weekly map that is
 * stored under "1" to "5".
 */
#include "services/rules/menu_plans.h"

namespace menuPlan {

Status status(const MenuPlan& plan, const QDateTime& now) {
    // Local midnights of calendar days, not 24-hour spans: a clock-change night moves neither end.
    const bool expired = now > QDateTime(plan.validUntil.addDays(1), QTime(0, 0));
    const bool started = now > QDateTime(plan.validFrom.addDays(-1), QTime(0, 0));
    if (started && !expired) return Status::active;
    return expired ? Status::expired : Status::future;
}

QDate defaultStart(QDate today) {
    // Counts the days up to the next Monday: a Wednesday (3) gives (1 - 3 + 7) % 7 = 5, and a
    // Monday gives 0.
    return today.addDays((Qt::Monday - today.dayOfWeek() + 7) % 7);
}

QDate defaultEnd(QDate start) {
    return start.addDays(25);
}

std::pair<QDate, QDate> pickerBounds(QDate today) {
    return {today.addDays(-365), today.addDays(730)};
}

QDate endAfterNewStart(QDate start, QDate end) {
    // Start the 10th and end the 5th give the 17th. An end on or after the start is kept as it is.
    return end < start ? start.addDays(7) : end;
}

QMap<QString, DailyMenuPlan> weeklySchedule(const std::array<DailyMenuPlan, 5>& days) {
    QMap<QString, DailyMenuPlan> schedule;
    for (int index = 0; index < int(days.size()); ++index) {
        const DailyMenuPlan& typed = days.at(index);
        DailyMenuPlan day;
        day.breakfast = typed.breakfast.trimmed();
        day.firstCourse = typed.firstCourse.trimmed();
        day.secondCourse = typed.secondCourse.trimmed();
        day.sideDish = typed.sideDish.trimmed();
        day.fruitOrDessert = typed.fruitOrDessert.trimmed();
        day.hasBread = typed.hasBread;
        const bool anyText = !day.breakfast.isEmpty() || !day.firstCourse.isEmpty() ||
                             !day.secondCourse.isEmpty() || !day.sideDish.isEmpty() ||
                             !day.fruitOrDessert.isEmpty();
        // Keys are one-based. A day with bread but no text is still kept.
        if (anyText || day.hasBread) schedule.insert(QString::number(index + 1), day);
    }
    return schedule;
}

} // namespace menuPlan
