/*
 * Bodies of the fee providers: a stream set-up that feeds a live SchoolFeeStream into the sink,
 * and two coroutines that read the school's templates and automations once. All three start from
 * the signed-in profile's school id. The stream set-up does not await the profile; it watches it
 * and uses whatever value it holds at that moment.
 */
#include "services/providers/fee_providers.h"

#include "services/data/school_fee_stream.h"
#include "services/demo/mock_data_service.h"
#include "services/providers/providers.h"
#include "utils/clock.h"

namespace services::detail {

void setUpSchoolFees(state::Ref& ref, state::StreamSink<QList<SchoolFee>> sink) {
    if (ref.watch(isDemoModeProvider)) {
        sink.add(MockDataService::mockSchoolFees());
        return;
    }
    const state::AsyncValue<std::optional<AppUser>> profile = ref.watch(currentUserProfileProvider);
    // valueOrNull gives a null pointer while the profile has no value. A pointer to an empty
    // optional means nobody is signed in. Both cases yield one empty list.
    const std::optional<AppUser>* user = profile.valueOrNull();
    if (!user || !*user) {
        sink.add({});
        return;
    }
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    // Parented to the sink's scope: superseding this computation deletes it, which leaves the channel.
    SchoolFeeStream* fees =
        service.streamSchoolFees((*user)->schoolId, DateWindow::fromSchoolYear(Clock::today()), sink.scope());
    sink.connect(fees, &SchoolFeeStream::feesChanged);
    // The lambda captures the sink by value and is bound to sink.scope(), so Qt disconnects it
    // when that scope is deleted along with the stream.
    QObject::connect(fees, &SchoolFeeStream::errorOccurred, sink.scope(),
                     [sink](std::exception_ptr error) { sink.addError(std::move(error)); });
}

QCoro::Task<QList<FeeTemplate>> computeFeeTemplates(state::Ref& ref) {
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getFeeTemplates(profile->schoolId);
}

QCoro::Task<QList<FeeAutomation>> computeFeeAutomations(state::Ref& ref) {
    const std::optional<AppUser> profile = co_await ref.future(currentUserProfileProvider);
    if (!profile) co_return {};
    const SupabaseDataService service = ref.watch(supabaseDataServiceProvider);
    co_return co_await service.getFeeAutomations(profile->schoolId);
}

} // namespace services::detail
