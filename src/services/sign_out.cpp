/*
 * Signs the user out in a fixed order. Demo mode is left first, then the backend session is ended
 * if a client exists, then the router goes to the login page whether or not the server answered. A
 * server failure is held until after that navigation and then rethrown; signOutFromPage turns it
 * into a log line and a warning.
 */
#include "services/sign_out.h"

#include "router/router.h"
#include "routes/app_paths.h"
#include "services/demo/demo_mode.h"
#include "services/local_storage_service.h"
#include "services/providers.h"
#include "state/provider_container.h"
#include "utils/error_handler.h"
#include "widgets/snackbar.h"

#include <QDebug>
#include <QWidget>
#include <exception>

using namespace Qt::StringLiterals;

QCoro::Task<> signOutToLogin(state::ProviderContainer& container, QPointer<Router> router) {
    container.setState(isDemoModeProvider, false);
    container.setState(demoRoleProvider, std::optional<UserRole>());
    // Holding the error rather than letting it escape means the navigation below always happens.
    std::exception_ptr failure;
    if (const auto client = container.read(supabaseClientProvider)) {
        try {
            co_await SupabaseAuthService(*client).signOut();
        } catch (...) {
            failure = std::current_exception();
        }
    } else {
        // Without a backend client there is no session, but the remembered choice still goes.
        LocalStorageService::remove(Preferences::autoLogin.name);
    }
    if (router) router->go(AppPaths::login);
    if (failure) std::rethrow_exception(failure);
}

QString signOutFailureMessage(const std::exception& error) {
    return u"Sei uscito da questo computer, ma il server non ha confermato l'uscita. "_s +
           ErrorHandler::getMessage(error);
}

QCoro::Task<> signOutFromPage(QWidget* page, state::ProviderContainer& container, QPointer<Router> router) {
    // The window is taken before the await as a QPointer. If the navigation closes it, it reads
    // null instead of dangling.
    const QPointer<QWidget> window = page ? page->window() : nullptr;
    try {
        co_await signOutToLogin(container, router);
    } catch (const std::exception& error) {
        qDebug().noquote() << u"Logout non riuscito sul server: "_s + QString::fromUtf8(error.what());
        // A window that is gone or hidden gets no snackbar; the log line above is written either
        // way.
        if (window && window->isVisible())
            Snackbar::show(window, signOutFailureMessage(error), SnackbarKind::Warning);
    }
}
