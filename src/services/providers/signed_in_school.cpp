#include "services/providers/signed_in_school.h"

#include "services/providers/providers.h"

QCoro::Task<std::optional<SignedInSchool>> signedInSchool(state::ProviderContainer& container) {
    const std::optional<AppUser> profile = co_await container.future(currentUserProfileProvider);
    if (!profile || profile->schoolId.isEmpty()) co_return std::nullopt;
    co_return SignedInSchool{profile->schoolId, profile->id};
}
