#include "services/data/family_members.h"

#include "services/rules/family_management.h"

// Every call is made into a local before it is awaited: GCC 12 destroys the temporaries of a co_await
// expression twice.

namespace familyMembers {

QCoro::Task<QString> add(SupabaseAuthService auth, SupabaseDataService data, QString schoolId,
                         QList<ChildProfile> family, FamilyMemberRequest request) {
    FamilyAccountOptions options;
    options.isApproved = false;
    options.relation = request.relation;
    options.gender = request.gender;
    if (request.fiscalCode) options.fiscalCode = request.fiscalCode->trimmed();
    auto signingUp = auth.adminSignUpUserWithoutLogout(
        request.documentId.trimmed(), request.email.trimmed(), request.firstName.trimmed(),
        request.lastName.trimmed(), request.password, request.phone.trimmed(), request.role, schoolId,
        options);
    const QString id = co_await std::move(signingUp);
    for (const ChildProfile& child : family) {
        if (child.guardianIds.contains(id)) continue;
        auto linking =
            data.updateChildGuardians(child.id, familyManagement::withGuardian(child.guardianIds, id));
        co_await std::move(linking);
    }
    co_return id;
}

QCoro::Task<> unlink(SupabaseDataService data, QList<ChildProfile> family, QString guardianId) {
    for (const ChildProfile& child : family) {
        if (!child.guardianIds.contains(guardianId)) continue;
        auto unlinking = data.updateChildGuardians(
            child.id, familyManagement::withoutGuardian(child.guardianIds, guardianId));
        co_await std::move(unlinking);
    }
}

} // namespace familyMembers
