#include "services/data/family_members.h"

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
        auto linking = data.changeChildGuardian(child.id, id, true);
        co_await std::move(linking);
    }
    co_return id;
}

QCoro::Task<> unlink(SupabaseDataService data, QList<ChildProfile> family, QString guardianId) {
    // Every child of the family, not only those the page's list showed linked: a link made meanwhile
    // elsewhere goes too.
    for (const ChildProfile& child : family) {
        auto unlinking = data.changeChildGuardian(child.id, guardianId, false);
        co_await std::move(unlinking);
    }
}

} // namespace familyMembers
