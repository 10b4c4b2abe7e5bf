#include "services/data/family_registration.h"

#include "services/data/supabase_auth_service.h"
#include "services/data/supabase_data_service.h"
#include "services/rules/registration_rules.h"
#include "utils/clock.h"

using namespace Qt::StringLiterals;

namespace {

const QString parentRole = u"PARENT"_s;

std::optional<QString> unlessBlank(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

FamilyAccountOptions optionsFor(const ParentAccount& parent, bool approved, bool withBilling) {
    FamilyAccountOptions options;
    options.address = parent.address.trimmed();
    options.fiscalCode = parent.fiscalCode.trimmed();
    options.gender = parent.gender;
    options.relation = parent.relation;
    options.isApproved = approved;
    if (withBilling) {
        const QString holder = parent.billingName.trimmed();
        options.billingName =
            holder.isEmpty() ? parent.firstName.trimmed() + u' ' + parent.lastName.trimmed() : holder;
        options.vatNumber = unlessBlank(parent.vatNumber);
        options.sdiCode = unlessBlank(parent.sdiCode);
        options.pec = unlessBlank(parent.pec);
    }
    return options;
}

QCoro::Task<QString> signUp(const SupabaseAuthService& auth, const ParentAccount& parent,
                            const QString& schoolId, FamilyAccountOptions options) {
    return auth.adminSignUpUserWithoutLogout(
        parent.documentId.trimmed(), registration::normalizedEmail(parent.email), parent.firstName.trimmed(),
        parent.lastName.trimmed(), parent.password, parent.phone.trimmed(), parentRole, schoolId,
        std::move(options));
}

} // namespace

std::optional<QString> FamilyRegistration::accountFor(const QString& email) const {
    const auto found = m_accounts.constFind(registration::normalizedEmail(email));
    if (found == m_accounts.constEnd()) return std::nullopt;
    return *found;
}

QCoro::Task<> FamilyRegistration::run(std::shared_ptr<FamilyRegistration> state, SupabaseAuthService auth,
                                      SupabaseDataService data, FamilyRegistrationRequest request) {
    const QString firstEmail = registration::normalizedEmail(request.first.email);
    const QString secondEmail =
        request.second ? registration::normalizedEmail(request.second->email) : QString();

    // Refusals first: nothing may be written for a request that cannot finish.
    if (request.second && secondEmail == firstEmail) throw RegistrationRefusal(sameEmailMessage);
    if (request.first.password.size() < registration::minPasswordLength)
        throw RegistrationRefusal(firstPasswordMessage);
    if (request.second && request.second->password.size() < registration::minPasswordLength)
        throw RegistrationRefusal(secondPasswordMessage);
    // An e-mail already in use is never taken over; the accounts this registration made are its own.
    bool firstInUse = false;
    if (!state->accountFor(firstEmail)) firstInUse = co_await auth.checkEmailExists(firstEmail);
    if (firstInUse) throw RegistrationRefusal(firstEmailInUseMessage, 1);
    bool secondInUse = false;
    if (request.second && !state->accountFor(secondEmail))
        secondInUse = co_await auth.checkEmailExists(secondEmail);
    if (secondInUse) throw RegistrationRefusal(secondEmailInUseMessage, 2);

    std::optional<QString> firstId = state->accountFor(firstEmail);
    if (!firstId) {
        firstId = co_await signUp(auth, request.first, request.schoolId,
                                  optionsFor(request.first, request.approved, true));
        state->m_accounts.insert(firstEmail, *firstId);
    }
    std::optional<QString> secondId;
    if (request.second) {
        secondId = state->accountFor(secondEmail);
        if (!secondId) {
            secondId = co_await signUp(auth, *request.second, request.schoolId,
                                       optionsFor(*request.second, request.approved, false));
            state->m_accounts.insert(secondEmail, *secondId);
        }
    }

    if (state->m_childWritten) co_return;
    ChildProfile child;
    child.parentId = *firstId;
    child.guardianIds = {*firstId};
    if (secondId) child.guardianIds.append(*secondId);
    child.registrationDate = Clock::now();
    child.childInfo = request.child;
    co_await data.addChild(child, request.schoolId);
    state->m_childWritten = true;
}
