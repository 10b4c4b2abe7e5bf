/*
 * Sends the user to the login page, with an expired-session message, when the auth client reports
 * that its session ended. Nothing happens if the current location already needs no session. The
 * watch moves to each new client the container's client provider yields, cutting the old
 * connection first.
 */
#include "routes/session_end_watch.h"

#include "router/router.h"
#include "services/platform/app_paths.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/material_icons.h"
#include "widgets/error_handler.h"
#include "widgets/snackbar.h"

#include <QPointer>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

bool needsNoSession(const QString& location) {
    // A location counts as open when it equals one of these paths or continues it with "/" or "?".
    // So "/login?x" matches, but "/loginx" does not.
    for (const QString& open : {AppPaths::splash, AppPaths::welcome, AppPaths::login, u"/register"_s}) {
        if (location == open || location.startsWith(open + u'/') || location.startsWith(open + u'?'))
            return true;
    }
    return false;
}

void backToSignIn(Router& router) {
    // Already on a page that needs no session: no redirect and no message.
    if (needsNoSession(router.location())) return;
    router.go(AppPaths::login);
    // The message is shown on the page that go() has just made current.
    Snackbar::show(router.currentPage(), ErrorHandler::sessionExpiredMessage(), SnackbarKind::Error,
                   Snackbar::defaultDurationMs, MaterialIcons::error_outline);
}

} // namespace

void watchSessionEnd(state::ProviderContainer& container, Router& router) {
    // Shared by every run of the listener, so each new client's callback can disconnect the
    // previous client's signal before connecting its own.
    auto connection = std::make_shared<QMetaObject::Connection>();
    const QPointer<Router> guarded(&router);
    container.listen(supabaseClientProvider, &router,
                     [connection, guarded](const std::shared_ptr<supabase::SupabaseClient>& client) {
                         QObject::disconnect(*connection);
                         // With a null client nothing stays connected. With the router destroyed,
                         // the watch stops.
                         if (!client || !guarded) return;
                         *connection = QObject::connect(&client->auth(), &supabase::AuthClient::sessionEnded,
                                                        guarded.data(), [guarded] {
                                                            // Checked again when the signal fires, since the
                                                            // router may be gone by then.
                                                            if (guarded) backToSignIn(*guarded);
                                                        });
                     });
}
