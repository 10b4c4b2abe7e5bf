/*
 * Reads a child's row through the data service and returns its profile. A QPointer on the page
 * makes a page closed during the read get neither a result nor an error.
 */
#include "screens/shared/child_as_stored.h"

#include "services/data/supabase_data_service.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "widgets/error_handler.h"

#include <QPointer>
#include <QWidget>

QCoro::Task<std::optional<ChildProfile>> childAsStored(QWidget* page, ScreenContext context,
                                                       QString childId) {
    QPointer<QWidget> self(page);
    try {
        const SupabaseDataService data = context.container().read(supabaseDataServiceProvider);
        const SchoolChild found = co_await data.getChild(childId);
        if (!self) co_return std::nullopt;
        co_return found.child;
    } catch (const std::exception& error) {
        // Only std::exception is caught here; the error is shown only while the page still exists.
        if (self) ErrorHandler::showError(page, error);
    }
    co_return std::nullopt;
}
