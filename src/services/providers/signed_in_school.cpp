/*
 * Reduces the signed-in profile to the school id and profile id that a write needs. It comes in a
 * throwing form and a logging form that turns an exception into none.
 */
#include "services/providers/signed_in_school.h"

#include "services/providers/providers.h"
#include "utils/error_log.h"

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<SignedInSchool>> signedInSchool(state::ProviderContainer& container) {
    const std::optional<AppUser> profile = co_await container.future(currentUserProfileProvider);
    if (!profile || profile->schoolId.isEmpty()) co_return std::nullopt;
    co_return SignedInSchool{profile->schoolId, profile->id};
}

QCoro::Task<std::optional<SignedInSchool>> signedInSchoolOrNone(state::ProviderContainer& container) {
    try {
        co_return co_await signedInSchool(container);
    } catch (const std::exception& error) {
        logError(u"Profilo non disponibile: "_s, error);
    }
    co_return std::nullopt;
}
