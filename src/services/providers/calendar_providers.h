#pragma once

// The school calendar's exceptions, its usual weekly hours and the school's feedbacks. None applies a
// role; all are computed again when the profile or demo mode changes.

#include "models/school_calendar_event.h"
#include "models/school_feedback.h"
#include "models/weekly_schedule.h"
#include "state/provider.h"

#include <QList>
#include <optional>

namespace services::detail {
QCoro::Task<QList<SchoolCalendarEvent>> computeSchoolCalendar(state::Ref& ref);
QCoro::Task<QList<SchoolFeedback>> computeFeedbacks(state::Ref& ref);
QCoro::Task<std::optional<WeeklySchedule>> computeSchoolWeeklySchedule(state::Ref& ref);
} // namespace services::detail

// The school's exceptions with a day from the start of the school year on (DateWindow::fromSchoolYear;
// a page of past years reads DateWindow::schoolYear for itself), in no particular order; empty in demo
// mode. Takes the profile as it is
// at the moment (empty while there is none) rather than waiting for it. The calendar editor
// invalidates it after each write.
inline const state::FutureProvider<QList<SchoolCalendarEvent>> supabaseSchoolCalendarProvider{
    "supabaseSchoolCalendar", &services::detail::computeSchoolCalendar};

// The usual opening hours of the profile's school, read afresh from its `school_tenants` row (no demo
// branch): the default timetable when the row has none, none when the read gives no row (or there is no
// profile). A row whose timetable cannot be read fails. Dropped when nothing listens.
inline const state::FutureProvider<std::optional<WeeklySchedule>> schoolWeeklyScheduleProvider{
    "schoolWeeklySchedule", &services::detail::computeSchoolWeeklySchedule, state::autoDispose};

// The school's feedbacks of the current school year, newest first; empty in demo mode. Dropped when nothing
// listens.
inline const state::FutureProvider<QList<SchoolFeedback>> supabaseFeedbacksProvider{
    "supabaseFeedbacks", &services::detail::computeFeedbacks, state::autoDispose};
