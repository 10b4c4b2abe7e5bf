#pragma once

// The diary lists of the signed-in user's school. No demo branch: in demo mode they read the demo
// school's rows from the backend.

#include "models/daily_event.h"
#include "state/provider.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace services::detail {
QCoro::Task<QList<DailyEvent>> computeDailyEvents(state::Ref& ref, const std::optional<QString>& childId);
QCoro::Task<QList<DailyEvent>> computeSchoolDayMovements(state::Ref& ref, const QDate& day);
} // namespace services::detail

// One list per key: the child's events from the start of the previous month to a year ahead
// (DateWindow::childList), or with none the school's events of today and the year ahead
// (DateWindow::schoolLists, those about no child included); any other day or month is read for itself;
// newest first. Empty without a profile. Writers invalidate the member of the child they wrote for (or
// the whole family).
inline const state::FutureProviderFamily<QList<DailyEvent>, std::optional<QString>>
    supabaseDailyEventsProvider{"supabaseDailyEvents", &services::detail::computeDailyEvents};

// The school's movements of one day (DateWindow::day): the events of the attendance kinds (presence,
// absence, early exit, late entry), newest first; what the attendance register lists and counts, without
// the rest of the day's diary. Empty without a profile; dropped when nothing listens.
inline const state::FutureProviderFamily<QList<DailyEvent>, QDate> supabaseSchoolDayMovementsProvider{
    "supabaseSchoolDayMovements", &services::detail::computeSchoolDayMovements, state::autoDispose};
