#include "services/data/account_landing.h"

#include "services/platform/app_paths.h"
#include "supabase/supabase_client.h"
#include "utils/error_log.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace AccountLanding {

Step stepFor(const AppUser& profile) {
    if (!profile.isApproved) return Step::NotApproved;
    if (profile.requiresPasswordChange) return Step::ChangePassword;
    switch (profile.role) {
    case UserRole::admin:
        return Step::Administrator;
    case UserRole::educator:
    case UserRole::parent:
    case UserRole::delegate:
        return Step::RoleHome;
    case UserRole::unknown:
        break;
    }
    return Step::UnknownRole;
}

QString transitionFor(UserRole role) {
    if (role == UserRole::unknown) return {};
    return AppPaths::schoolTransition(lowerName(role));
}

QCoro::Task<QString> adminLocation(supabase::SupabaseClient& client, QString schoolId) {
    const QString transition = transitionFor(UserRole::admin);
    try {
        const QJsonValue row = co_await client.from(u"school_tenants"_s)
                                   .select(u"is_setup_completed"_s)
                                   .eq(u"id"_s, schoolId)
                                   .single()
                                   .execute();
        if (row.toObject().value(u"is_setup_completed"_s) != QJsonValue(true))
            co_return AppPaths::adminOnboarding;
    } catch (const std::exception& error) {
        logError(u"Lettura configurazione scuola non riuscita: "_s, error);
    }
    co_return transition;
}

} // namespace AccountLanding
