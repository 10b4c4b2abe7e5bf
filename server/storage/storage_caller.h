#pragma once

// The caller as the storage rules see it: who, of which school, with which role. The
// token only proves the user id; school, role and approval come from the caller's profile.

#include "core/api_types.h"
#include "core/database.h"

#include <QString>

namespace server {

struct StorageCaller {
    enum class Kind { Anonymous, NoProfile, Unapproved, Member, Service };
    Kind kind = Kind::Anonymous;
    QString userId;
    QString schoolId;
    QString role; // ADMIN, EDUCATOR, PARENT, DELEGATE

    bool isMember() const { return kind == Kind::Member; }
    bool isService() const { return kind == Kind::Service; }
};

// Reads the caller's row of `profiles`. Throws std::runtime_error when the query fails.
StorageCaller resolveStorageCaller(Database& db, const Caller& caller);

} // namespace server
