#pragma once

// The start-up decision run by the splash page once its intro and the backend initialisation are over:
// the minimum-version gate, then where the user lands. It is the only place where a remembered sign-in
// is resumed.
//
//   const StartupOutcome outcome = co_await StartupDecision::run(client, AppVersion::installed(),
//   stillShown);
//
// Without a backend client (it could not be made from ".env") the answer is the welcome page and no
// call is made. Otherwise:
//  - the installed version is older than `app_config` "min_required_version": ForceUpdate (a failed
//    check is logged and lets the user pass);
//  - "auto_login" not true, or no restored session: any session is signed out (preferences untouched),
//    then the welcome page;
//  - a session whose profile cannot be read: the welcome page;
//  - otherwise the account is treated as the login page treats it (AccountLanding); an account that is
//    not approved, or whose role has no workspace, is signed out and sees the welcome page.
// `stillShown` is asked before each step that only matters to a page on screen; once it says no the
// answer is Stop.

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

namespace supabase {
class SupabaseClient;
}

struct StartupOutcome {
    enum class Kind { Navigate, ForceUpdate, Stop };
    Kind kind = Kind::Stop;
    QString location; // for Navigate

    static StartupOutcome navigate(QString location) { return {Kind::Navigate, std::move(location)}; }
    friend bool operator==(const StartupOutcome&, const StartupOutcome&) = default;
};

namespace StartupDecision {

QCoro::Task<StartupOutcome> run(std::shared_ptr<supabase::SupabaseClient> client, QString installedVersion,
                                std::function<bool()> stillShown);

// The minimum version published in `app_config`, "0.0.0" for a row without a value. Throws when the
// row is missing, doubled or unreadable.
QCoro::Task<QString> minimumRequiredVersion(supabase::SupabaseClient& client);

} // namespace StartupDecision
