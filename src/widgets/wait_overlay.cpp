/*
 * Shows a dialog that cannot be dismissed, holding a loading view of at least 120 by 120, and
 * returns a guarded pointer to its overlay, which the builder captured.
 */
#include "widgets/wait_overlay.h"

#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/school_ui_components.h"

QPointer<ModalOverlay> showWait(QWidget* context, const QString& objectName) {
    QPointer<ModalOverlay> wait;
    // The builder runs before showDialog returns.
    auto shown = AppUI::showDialog(context,
                                   [&wait, objectName](ModalOverlay& overlay) {
                                       // Filled during showDialog, so the returned pointer is
                                       // already set.
                                       wait = &overlay;
                                       QWidget* progress = asyncLoadingView();
                                       if (!objectName.isEmpty()) progress->setObjectName(objectName);
                                       progress->setMinimumSize(120, 120);
                                       return progress;
                                   },
                                   {.width = 160, .dismissible = false});
    // Runs detached, so this returns while the dialog stays open.
    runDetached(context, std::move(shown));
    return wait;
}
