/*
 * Makes Write closures that delete an announcement or a document, and offers two ways to run one.
 * confirmDelete asks through confirmedWrite's dialog first. deleteAtOnce disables the pressed
 * button while the write runs. Each closure reads the data service only when it runs, and
 * invalidates the matching provider once the delete returns.
 */
#include "screens/shared/board/board_deletes.h"

#include "services/providers/announcement_providers.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/material_icons.h"
#include "widgets/confirmed_write.h"
#include "widgets/error_handler.h"
#include "widgets/held_focus.h"

#include <QAbstractButton>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace board {

namespace {

const QString errorPrefix = u"Errore durante l'eliminazione: "_s;

} // namespace

Write announcementDelete(state::ProviderContainer& container, const QString& announcementId) {
    // The container is captured by reference, so it must outlive the write; the id is captured by
    // value.
    return [&container, announcementId]() -> QCoro::Task<> {
        const SupabaseDataService data = container.read(supabaseDataServiceProvider);
        co_await data.deleteAnnouncement(announcementId);
        // Reached only when the delete did not throw; a refused delete leaves the cached list as
        // it was.
        container.invalidate(supabaseAnnouncementsProvider);
    };
}

Write documentDelete(state::ProviderContainer& container, const QString& documentId) {
    return [&container, documentId]() -> QCoro::Task<> {
        const SupabaseDataService data = container.read(supabaseDataServiceProvider);
        co_await data.deleteSchoolDocument(documentId);
        container.invalidate(supabaseSchoolDocumentsProvider);
    };
}

QCoro::Task<bool> confirmDelete(QWidget* page, QString title, QString what, Write write) {
    ConfirmDialogOptions question{.title = u"Elimina "_s + title,
                                  .text = u"Sei sicuro di voler eliminare "_s + what + u'?',
                                  .confirmLabel = u"Elimina"_s,
                                  .titleIcon = MaterialIcons::delete_};
    auto deleting = confirmedWrite(page, std::move(question), std::move(write), {}, errorPrefix);
    co_return co_await std::move(deleting);
}

QCoro::Task<bool> deleteAtOnce(QWidget* page, QAbstractButton* button, Write write) {
    // Both pointers are guarded because the page and the button may be destroyed during the
    // co_await.
    QPointer<QWidget> self(page);
    QPointer<QAbstractButton> pressed(button);
    // HeldFocus is made before the button is disabled, noteMoved follows it, and giveBack is
    // called only on the failure path once the button is enabled again.
    HeldFocus focus(pressed.data());
    pressed->setEnabled(false);
    focus.noteMoved();
    try {
        co_await write();
    } catch (const std::exception& error) {
        if (self) ErrorHandler::showError(self, error, errorPrefix);
        if (pressed) {
            pressed->setEnabled(true);
            focus.giveBack();
        }
        co_return false;
    }
    // On success the button is left disabled.
    co_return true;
}

} // namespace board
