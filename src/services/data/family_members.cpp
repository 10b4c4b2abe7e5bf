#include "services/data/family_members.h"

#include "utils/error_log.h"

using namespace Qt::StringLiterals;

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
    QList<ChildProfile> linked;
    std::exception_ptr refused;
    for (const ChildProfile& child : family) {
        try {
            auto linking = data.changeChildGuardian(child.id, id, true);
            co_await std::move(linking);
        } catch (...) {
            refused = std::current_exception();
            break;
        }
        linked.append(child);
    }
    if (!refused) co_return id;
    // A link refused leaves no account behind waiting in the school's approvals: the links made are
    // taken back and the account, linked to no child now, is removed (best effort: the refusal is what
    // the caller hears).
    try {
        auto unlinking = unlink(data, linked, id);
        co_await std::move(unlinking);
        auto removing = data.deleteAccountIfUnlinked(id);
        co_await std::move(removing);
    } catch (const std::exception& error) {
        logError(u"Account del familiare non rimosso dopo il collegamento rifiutato: "_s, error);
    }
    std::rethrow_exception(refused);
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
