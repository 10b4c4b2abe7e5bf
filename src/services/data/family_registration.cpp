/*
 * Registers a family in steps that a retry can resume. run first checks the request and resolves
 * sign-ups left unanswered before. It then refuses e-mails in use elsewhere, signs up the parents
 * that still lack an account, and writes the child last. One FamilyRegistration, shared through a
 * shared_ptr across runs, holds the e-mail to id map, the unanswered e-mails, the child's fixed id
 * and its written and unanswered flags. Every step reads and updates that state, so a later run
 * skips what an earlier one finished.
 */
#include "services/data/family_registration.h"

#include "services/data/insert_once.h"
#include "services/data/supabase_auth_service.h"
#include "services/data/supabase_data_service.h"
#include "services/rules/registration_rules.h"
#include "supabase/supabase_client.h"
#include "supabase/supabase_error.h"
#include "utils/clock.h"

using namespace Qt::StringLiterals;

namespace {

const QString parentRole = u"PARENT"_s;

// Whitespace-only text becomes no value, so a blank optional billing field is left unset instead
// of being sent empty.
std::optional<QString> unlessBlank(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// run passes withBilling true for the first parent and false for the second. A blank billing name
// falls back to the trimmed first and last name, for example "Anna" and "Rossi" give "Anna Rossi".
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

// The id of the profile signing in with `email`, in the one shape the backend answers signed out.
QCoro::Task<std::optional<QString>> accountWithEmail(const SupabaseAuthService& auth, QString email) {
    const QJsonValue row = co_await auth.client()
                               .from(u"profiles"_s)
                               .select(u"id"_s)
                               .eq(u"email"_s, email)
                               .maybeSingle()
                               .execute();
    // No profile with that e-mail means the unanswered sign-up did not land, and run will sign it
    // up again.
    if (!row.isObject()) co_return std::nullopt;
    co_return row.toObject().value(u"id"_s).toString();
}

// Only a PostgrestError with code 42501 counts here. Any other error type or code is not a
// refusal.
bool isRefused(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const supabase::PostgrestError& error) {
        return error.code() == u"42501"_s;
    } catch (...) {
        return false;
    }
}

} // namespace

QCoro::Task<QString> FamilyRegistration::signUpOnce(std::shared_ptr<FamilyRegistration> state,
                                                    SupabaseAuthService auth, ParentAccount parent,
                                                    QString schoolId, FamilyAccountOptions options) {
    // The same normalised form is the key of m_accounts and m_unansweredSignUps, so accountFor and
    // findUnanswered find the entries this stores.
    const QString email = registration::normalizedEmail(parent.email);
    QString id;
    try {
        id = co_await signUp(auth, parent, schoolId, std::move(options));
    } catch (...) {
        // Only failures that isUnanswered marks as lacking an answer are remembered for lookup. A
        // plain failure is rethrown without a mark, so the next run signs that parent up anew.
        if (isUnanswered(std::current_exception())) state->m_unansweredSignUps.insert(email);
        throw;
    }
    state->m_accounts.insert(email, id);
    // A success clears any mark left by an earlier unanswered attempt for the same e-mail.
    state->m_unansweredSignUps.remove(email);
    co_return id;
}

QCoro::Task<> FamilyRegistration::findUnanswered(std::shared_ptr<FamilyRegistration> state,
                                                 SupabaseAuthService auth) {
    // The loop iterates a copy because it removes from the set as it goes. An e-mail is dropped
    // whether or not a profile was found. If a lookup throws, that e-mail and the ones not yet
    // reached stay for the next run.
    for (const QString& email : QSet<QString>(state->m_unansweredSignUps)) {
        const std::optional<QString> id = co_await accountWithEmail(auth, email);
        if (id) state->m_accounts.insert(email, *id);
        state->m_unansweredSignUps.remove(email);
    }
}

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
    auto finding = findUnanswered(state, auth);
    co_await std::move(finding);
    bool firstInUse = false;
    // An e-mail already in m_accounts is this registration's own account, so the existence check
    // is skipped. Checking it would refuse the account an earlier run made.
    if (!state->accountFor(firstEmail)) firstInUse = co_await auth.checkEmailExists(firstEmail);
    if (firstInUse) throw RegistrationRefusal(firstEmailInUseMessage, 1);
    bool secondInUse = false;
    if (request.second && !state->accountFor(secondEmail))
        secondInUse = co_await auth.checkEmailExists(secondEmail);
    if (secondInUse) throw RegistrationRefusal(secondEmailInUseMessage, 2);

    // Parents are signed up in order. If the second sign-up fails, the first id stays in
    // m_accounts, and the next run only asks for the second.
    std::optional<QString> firstId = state->accountFor(firstEmail);
    if (!firstId) {
        auto signing = signUpOnce(state, auth, request.first, request.schoolId,
                                  optionsFor(request.first, request.approved, true));
        firstId = co_await std::move(signing);
    }
    std::optional<QString> secondId;
    if (request.second) {
        secondId = state->accountFor(secondEmail);
        if (!secondId) {
            auto signing = signUpOnce(state, auth, *request.second, request.schoolId,
                                      optionsFor(*request.second, request.approved, false));
            secondId = co_await std::move(signing);
        }
    }

    // After one successful child write, a repeated run only makes sure of the accounts and
    // returns.
    if (state->m_childWritten) co_return;
    ChildProfile child;
    // m_childId is fixed when the state is made, so every retry writes the same child id.
    child.id = state->m_childId;
    child.parentId = *firstId;
    child.guardianIds = {*firstId};
    if (secondId) child.guardianIds.append(*secondId);
    child.registrationDate = Clock::now();
    child.childInfo = request.child;
    std::exception_ptr failure;
    try {
        co_await data.addChild(child, request.schoolId);
    } catch (...) {
        failure = std::current_exception();
    }
    // Refused after a write that got no answer: the family has its child already, that one.
    if (failure && !(state->m_childUnanswered && isRefused(failure))) {
        state->m_childUnanswered = isUnanswered(failure);
        std::rethrow_exception(failure);
    }
    state->m_childWritten = true;
}
