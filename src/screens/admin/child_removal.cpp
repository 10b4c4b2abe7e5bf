#include "screens/admin/child_removal.h"

#include "services/data/supabase_data_service.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "widgets/confirmed_write.h"

QCoro::Task<bool> removeChildConfirmed(QWidget* page, const ScreenContext& context, QString childId,
                                       ConfirmDialogOptions question, QString done) {
    state::ProviderContainer& container = context.container();
    auto write = [&container, childId]() -> QCoro::Task<> {
        const SupabaseDataService data = container.read(supabaseDataServiceProvider);
        co_await data.deleteChild(childId);
        container.invalidate(supabaseChildrenProvider);
    };
    auto deleting = confirmedWrite(page, std::move(question), std::move(write), std::move(done));
    co_return co_await std::move(deleting);
}
