/*
 * Wraps the deletion of one child row in a confirmation question and supplies the two wordings the
 * pages use for it, plus a helper that opens the child edit sheet. removeChildAsked builds the
 * question text from a wording and the child's first name. It passes that to removeChildConfirmed,
 * which hands the delete to confirmedWrite and returns its result.
 */
#include "screens/admin/child_removal.h"

#include "screens/admin/edit_child_dialog.h"
#include "screens/shared/child_as_stored.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "widgets/confirmed_write.h"

using namespace Qt::StringLiterals;

QCoro::Task<bool> removeChildConfirmed(QWidget* page, const ScreenContext& context, QString childId,
                                       ConfirmDialogOptions question, QString done) {
    state::ProviderContainer& container = context.container();
    // Captures the container by reference and the id by copy, so the container must outlive the
    // write. After the delete, invalidating the children provider makes the lists read the rows
    // again.
    auto write = [&container, childId]() -> QCoro::Task<> {
        const SupabaseDataService data = container.read(supabaseDataServiceProvider);
        co_await data.deleteChild(childId);
        container.invalidate(supabaseChildrenProvider);
    };
    auto deleting = confirmedWrite(page, std::move(question), std::move(write), std::move(done));
    co_return co_await std::move(deleting);
}

ChildRemovalWording enrolmentRemoval() {
    return {.title = u"Rimuovi Iscrizione"_s,
            .lead = u"Sei sicuro di voler rimuovere l'iscrizione di "_s,
            .confirm = u"Rimuovi"_s,
            .done = u"Iscrizione rimossa."_s};
}

ChildRemovalWording childDeletion() {
    return {.title = u"Elimina Bambino"_s,
            .lead = u"Sei sicuro di voler eliminare definitivamente "_s,
            .confirm = u"Elimina"_s,
            .done = u"Bambino eliminato."_s};
}

QCoro::Task<bool> removeChildAsked(QWidget* page, const ScreenContext& context, ChildProfile child,
                                   ChildRemovalWording wording) {
    // For example, childDeletion with first name Luca asks "Sei sicuro di voler eliminare
    // definitivamente Luca?". Only the first name is used, not the full name.
    ConfirmDialogOptions question{.title = wording.title,
                                  .text = wording.lead + child.childInfo.firstName + u"?"_s,
                                  .confirmLabel = wording.confirm};
    auto removing = removeChildConfirmed(page, context, child.id, std::move(question), wording.done);
    co_return co_await std::move(removing);
}

QCoro::Task<> editChildSheet(QWidget* page, ScreenContext context, ChildProfile child) {
    // The child is read again by id rather than using the passed profile, so the sheet edits the
    // row as stored. An empty result opens no sheet.
    const std::optional<ChildProfile> stored = co_await childAsStored(page, context, child.id);
    if (!stored) co_return;
    auto sheet = openSheet<EditChildDialog>(page, context, *stored);
    co_await std::move(sheet);
}
