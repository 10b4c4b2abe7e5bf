/*
 * Signs out, then sends the router to the login path whether or not the sign-out failed, and
 * rethrows any failure afterwards; the page-level variant first asks about unsaved input and turns
 * a failure into a logged warning snackbar.
 */
#include "widgets/sign_out_to_login.h"

#include "router/router.h"
#include "services/platform/app_paths.h"
#include "services/providers/sign_out.h"
#include "utils/error_log.h"
#include "widgets/error_handler.h"
#include "widgets/snackbar.h"
#include "widgets/unsaved_input.h"

#include <QWidget>

using namespace Qt::StringLiterals;

QCoro::Task<> signOutToLogin(state::ProviderContainer& container, QPointer<Router> router) {
    // The failure is held rather than thrown at once, so the navigation below still happens.
    std::exception_ptr failure;
    try {
        co_await signOutOfAccount(container);
    } catch (...) {
        failure = std::current_exception();
    }
    if (router) router->go(AppPaths::login);
    if (failure) std::rethrow_exception(failure);
}

QString signOutFailureMessage(const std::exception& error) {
    return u"Sei uscito da questo computer, ma il server non ha confermato l'uscita. "_s +
           ErrorHandler::getMessage(error);
}

QCoro::Task<> signOutFromPage(QWidget* page, state::ProviderContainer& container, QPointer<Router> router,
                              std::function<void()> leaving) {
    // The window is captured before any await, because the page may be deleted once navigation
    // runs.
    const QPointer<QWidget> window = page ? page->window() : nullptr;
    QWidget* pages = router ? router->rootWidget() : page;
    // Declining returns without signing out and without calling leaving.
    if (!co_await unsaved_input::confirmLeaving(pages, unsaved_input::Reach::Kept)) co_return;
    if (leaving) leaving();
    try {
        co_await signOutToLogin(container, router);
    } catch (const std::exception& error) {
        logError(u"Logout non riuscito sul server: "_s, error);
        if (window && window->isVisible())
            Snackbar::show(window, signOutFailureMessage(error), SnackbarKind::Warning);
    }
}
