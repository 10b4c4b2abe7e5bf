#pragma once

// The school calendar's exceptions and the school's feedbacks. Neither applies a role; both are
// computed again when the profile or demo mode changes.

#include "models/school_calendar_event.h"
#include "models/school_feedback.h"
#include "state/provider.h"

#include <QList>

namespace services::detail {
QCoro::Task<QList<SchoolCalendarEvent>> computeSchoolCalendar(state::Ref& ref);
QCoro::Task<QList<SchoolFeedback>> computeFeedbacks(state::Ref& ref);
} // namespace services::detail

// Every exception of the school, in no particular order; empty in demo mode. Takes the profile as it is
// at the moment (empty while there is none) rather than waiting for it. The calendar editor
// invalidates it after each write.
inline const state::FutureProvider<QList<SchoolCalendarEvent>> supabaseSchoolCalendarProvider{
    "supabaseSchoolCalendar", &services::detail::computeSchoolCalendar};

// The school's feedbacks, newest first; empty in demo mode. Dropped when nothing listens.
inline const state::FutureProvider<QList<SchoolFeedback>> supabaseFeedbacksProvider{
    "supabaseFeedbacks", &services::detail::computeFeedbacks, state::autoDispose};
