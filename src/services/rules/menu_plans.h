#pragma once

// The administrator's menu plans: a plan's state as its card shows it, the editor's first dates and
// date bounds, and the weekly map a save stores.

#include "models/menu_plan.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <array>
#include <utility>

namespace menuPlan {

enum class Status { active, expired, future };

// With a day's tolerance at either end: active from just after the midnight that begins the day before
// its first day up to and including the midnight that ends its last day.
Status status(const MenuPlan& plan, const QDateTime& now);

// A new plan starts today when today is a Monday, else on the coming Monday, and ends 25 days later (the
// Friday of its fourth week).
QDate defaultStart(QDate today);
QDate defaultEnd(QDate start);

// What the editor's date pickers offer: a year back to two years ahead.
std::pair<QDate, QDate> pickerBounds(QDate today);

// The end once a new start is picked: a week after the start when it would otherwise come before it.
QDate endAfterNewStart(QDate start, QDate end);

// The days the editor's five cards (Monday first) put in the plan, under "1" to "5": the texts trimmed;
// a day with no text left and no bread is left out.
QMap<QString, DailyMenuPlan> weeklySchedule(const std::array<DailyMenuPlan, 5>& days);

} // namespace menuPlan
