#pragma once

// Who the user is in demo mode: a built-in profile of the demo school per chosen role.

#include "models/app_user.h"
#include "models/user_role.h"

#include <QString>

namespace demo {

// The demo mail domain of every demo person.
inline const QString mailDomain = QStringLiteral("pimbrook-demo.it");

// parent: "parent_1"; educator: "edu_1"; any other role: the administrator "admin_1". Approved, no
// password change, every optional field none.
AppUser demoUserProfile(UserRole chosenRole);

} // namespace demo
