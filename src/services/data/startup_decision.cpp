/*
 * Decides where the app goes at launch: a version gate read from app_config, then the remembered
 * auto-login choice and the current session, then the user's profile and its landing step. After
 * each await the result is checked against stillShown, so a page that has gone gets an empty
 * outcome instead of a navigation. Failed sign-outs are only logged and the flow continues.
 */
#include "services/data/startup_decision.h"

#include "config/app_version.h"
#include "services/data/account_landing.h"
#include "services/data/supabase_auth_service.h"
#include "services/platform/app_paths.h"
#include "services/platform/local_storage_service.h"
#include "supabase/supabase_client.h"
#include "utils/error_log.h"

#include <QDebug>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace StartupDecision {

QCoro::Task<QString> minimumRequiredVersion(supabase::SupabaseClient& client) {
    const QJsonValue row = co_await client.from(u"app_config"_s)
                               .select(u"value"_s)
                               .eq(u"key"_s, u"min_required_version"_s)
                               .single()
                               .execute();
    const QJsonValue value = row.toObject().value(u"value"_s);
    // A missing or null value gives "0.0.0", so the gate lets everyone pass; a non-text value
    // throws, which versionIsOutdated also turns into passing.
    if (value.isNull() || value.isUndefined()) co_return u"0.0.0"_s;
    if (!value.isString()) throw std::runtime_error("min_required_version is not text");
    co_return value.toString();
}

namespace {

// True when the gate stops the user. Never throws: a failed check lets everybody pass.
QCoro::Task<bool> versionIsOutdated(supabase::SupabaseClient& client, QString installed) {
    try {
        const QString minimum = co_await minimumRequiredVersion(client);
        qDebug().noquote() << u"Versione app: "_s + installed + u" | Versione minima richiesta: "_s + minimum;
        co_return AppVersion::isVersionOutdated(installed, minimum);
    } catch (const std::exception& error) {
        logError(u"⚠️ Controllo versione fallito: "_s, error);
    }
    co_return false;
}

// Signs the account out and lands on the welcome page (a failed sign-out is only logged: the page moves
// on either way).
QCoro::Task<StartupOutcome> signOutToWelcome(SupabaseAuthService auth, std::function<bool()> stillShown) {
    try {
        co_await auth.signOut();
    } catch (const std::exception& error) {
        logError(u"Uscita non riuscita: "_s, error);
    }
    co_return stillShown() ? StartupOutcome::navigate(AppPaths::welcome) : StartupOutcome{};
}

} // namespace

QCoro::Task<StartupOutcome> run(std::shared_ptr<supabase::SupabaseClient> client, QString installedVersion,
                                std::function<bool()> stillShown) {
    // Without a client nothing can be checked, so the user goes to the welcome page.
    if (!client) co_return stillShown() ? StartupOutcome::navigate(AppPaths::welcome) : StartupOutcome{};

    if (co_await versionIsOutdated(*client, installedVersion))
        co_return stillShown() ? StartupOutcome{StartupOutcome::Kind::ForceUpdate, {}} : StartupOutcome{};

    const bool autoLogin = LocalStorageService::value(Preferences::autoLogin);
    const auto session = client->auth().currentSession();
    // With auto-login off a live session is signed out before welcome; with no session the user
    // simply goes to welcome.
    if (!autoLogin || !session) {
        if (session) {
            // Only the backend session ends here: the remembered choice stays as the user left it.
            try {
                co_await client->auth().signOut();
            } catch (const std::exception& error) {
                logError(u"Uscita non riuscita: "_s, error);
            }
        }
        co_return stillShown() ? StartupOutcome::navigate(AppPaths::welcome) : StartupOutcome{};
    }

    const SupabaseAuthService auth(*client);
    const std::optional<AppUser> profile = co_await auth.getUserProfile(session->userId());
    // A missing profile lands on welcome without signing out.
    if (!profile) co_return stillShown() ? StartupOutcome::navigate(AppPaths::welcome) : StartupOutcome{};

    const AccountLanding::Step step = AccountLanding::stepFor(*profile);
    // Accounts not approved or of an unknown role leave signed out.
    if (step == AccountLanding::Step::NotApproved || step == AccountLanding::Step::UnknownRole)
        co_return co_await signOutToWelcome(auth, stillShown);

    // The school id is saved before the stillShown check, so it is stored even when the page has
    // gone.
    LocalStorageService::setValue(Preferences::selectedSchoolId, profile->schoolId);
    if (!stillShown()) co_return StartupOutcome{};

    switch (step) {
    case AccountLanding::Step::ChangePassword:
        co_return StartupOutcome::navigate(AppPaths::forcePasswordChange);
    case AccountLanding::Step::Administrator: {
        // adminLocation awaits again, hence the second stillShown check.
        const QString location = co_await AccountLanding::adminLocation(*client, profile->schoolId);
        co_return stillShown() ? StartupOutcome::navigate(location) : StartupOutcome{};
    }
    case AccountLanding::Step::RoleHome:
        co_return StartupOutcome::navigate(AccountLanding::transitionFor(profile->role));
    // Both steps already returned above, so they never reach here.
    case AccountLanding::Step::NotApproved:
    case AccountLanding::Step::UnknownRole:
        break;
    }
    co_return StartupOutcome{};
}

} // namespace StartupDecision
