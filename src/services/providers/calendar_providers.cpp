/*
 * Coroutines behind the calendar, feedback and weekly-schedule providers, each scoped to the
 * signed-in profile's school. The calendar reads the profile's current state, so it answers empty
 * while none is loaded and runs again once it arrives. Feedbacks and the schedule wait for the
 * profile instead. The calendar and feedbacks answer from MockDataService in demo mode.
 */
#include "services/providers/calendar_providers.h"

#include "models/school_tenant.h"
#include "services/demo/mock_data_service.h"
#include "services/providers/providers.h"
#include "utils/clock.h"

namespace services::detail {

QCoro::Task<QList<SchoolCalendarEvent>> computeSchoolCalendar(state::Ref& ref) {
    if (ref.watch(isDemoModeProvider)) co_return MockDataService::mockSchoolCalendarEvents();
    const state::AsyncValue<std::optional<AppUser>> profile = ref.watch(currentUserProfileProvider);
    const std::optional<AppUser>* user = profile.valueOrNull();
    if (!user || !*user) co_return {};
    const QString schoolId = (*user)->schoolId;
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getSchoolCalendarEvents(schoolId, DateWindow::fromSchoolYear(Clock::today()));
}

QCoro::Task<QList<SchoolFeedback>> computeFeedbacks(state::Ref& ref) {
    if (ref.watch(isDemoModeProvider)) co_return MockDataService::mockFeedbacks();
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getSchoolFeedbacks(profile->schoolId,
                                                  DateWindow::fromSchoolYear(Clock::today()));
}

QCoro::Task<std::optional<WeeklySchedule>> computeSchoolWeeklySchedule(state::Ref& ref) {
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return std::nullopt;
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    const SchoolTenant tenant = co_await service.getSchoolTenant(profile->schoolId);
    // A tenant row without a timetable falls back to WeeklySchedule::defaultSchedule(), so a
    // school that never set its hours still gets a timetable.
    co_return tenant.weeklySchedule.value_or(WeeklySchedule::defaultSchedule());
}

} // namespace services::detail
