/*
 * Wraps each sheet of the child's page in a coroutine and starts it detached, tied to the page, so
 * the caller returns at once while the sheet is open.
 */
#include "screens/educator/child_activity_hooks.h"

#include "screens/educator/activity_composer_sheet.h"
#include "screens/educator/add_attachments_sheet.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"

namespace {

QCoro::Task<> openComposer(ScreenContext context, QWidget* page, QString childId) {
    auto sheet = openSheet<ActivityComposerSheet>(page, context, page, childId);
    co_await std::move(sheet);
}

// Parameters are taken by value, so the entry and the callback live in the coroutine frame after
// the caller's references are gone.
QCoro::Task<> openAddAttachments(ScreenContext context, QWidget* page, DailyEvent entry,
                                 std::function<void()> appended) {
    auto sheet = openSheet<AddAttachmentsSheet>(page, context, page, entry, appended);
    co_await std::move(sheet);
}

} // namespace

void showActivityComposer(const ScreenContext& context, QWidget* page, const QString& childId) {
    runDetached(page, openComposer(context, page, childId));
}

void showAddAttachmentsSheet(const ScreenContext& context, QWidget* page, const DailyEvent& entry,
                             std::function<void()> appended) {
    runDetached(page, openAddAttachments(context, page, entry, std::move(appended)));
}
