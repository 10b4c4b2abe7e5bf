#include "services/demo/demo_identity.h"

#include "services/demo/mock_data_service.h"

using namespace Qt::StringLiterals;

namespace demo {

AppUser demoUserProfile(UserRole chosenRole) {
    AppUser user;
    user.schoolId = MockDataService::demoSchoolId;
    user.isApproved = true;
    user.requiresPasswordChange = false;
    switch (chosenRole) {
    case UserRole::parent:
        // The first demo parent, so the family's child and class are found.
        user = MockDataService::mockParents().first();
        break;
    case UserRole::educator:
        user.id = u"edu_1"_s;
        user.role = UserRole::educator;
        user.firstName = u"Martina"_s;
        user.lastName = u"Rossi"_s;
        user.email = u"martina@"_s + mailDomain;
        break;
    default:
        user.id = u"admin_1"_s;
        user.role = UserRole::admin;
        user.firstName = u"Giulia"_s;
        user.lastName = u"Ferrari"_s;
        user.email = u"direzione@"_s + mailDomain;
        break;
    }
    return user;
}

} // namespace demo
