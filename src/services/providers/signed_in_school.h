#pragma once

// Whom a write is for: the signed-in person's school and their own id, for the pages that only need
// these two of the profile.
//
//   const std::optional<SignedInSchool> school = co_await signedInSchool(container);
//   if (!school) … nobody is signed in …
//   co_await service.insertLockerNote(school->schoolId, note);

#include "state/provider_container.h"

#include <QCoroTask>
#include <QString>
#include <optional>

struct SignedInSchool {
    QString schoolId;
    QString profileId;
};

// Waits for the signed-in profile; none without one or when its school id is empty. A profile that
// cannot be read throws as the profile provider does.
QCoro::Task<std::optional<SignedInSchool>> signedInSchool(state::ProviderContainer& container);

// The same for a page that can only show the school or close: a profile that cannot be read is logged
// and counts as nobody signed in.
QCoro::Task<std::optional<SignedInSchool>> signedInSchoolOrNone(state::ProviderContainer& container);
