#include "functions/account_admin.h"

#include "auth/auth_error.h"
#include "functions/account_admin_request.h"
#include "functions/function_error.h"
#include "functions/service_role_data.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace server {

namespace {

using Op = AccountAdminRequest::Op;

// Who is asking: nobody (anon key, or the service key, which carries no session) or the
// approved profile of the signed-in user.
struct Standing {
    bool hasSession = false;
    QString userId;
    QString role;
    QString schoolId;

    bool isAdminOf(const QString& school) const {
        return hasSession && role == u"ADMIN"_s && schoolId == school;
    }
};

FunctionError forbidden() {
    return FunctionError(403, u"operazione non consentita"_s);
}

FunctionError emailTaken() {
    return FunctionError(409, u"email già registrata"_s);
}

// The admin API's error body (shape without the version header) after the operation's prefix.
FunctionError accountFailure(const QString& prefix, const AuthError& error) {
    return FunctionError(
        error.status(),
        prefix + QString::fromUtf8(QJsonDocument(error.toJson(false)).toJson(QJsonDocument::Compact)));
}

bool isFamilyRole(const QString& role) {
    return role == u"PARENT"_s || role == u"DELEGATE"_s;
}

QString columnText(const QJsonObject& row, const QString& column) {
    return row.value(column).toString();
}

const QStringList kOptionalFamilyColumns{u"address"_s,    u"fiscal_code"_s, u"gender"_s, u"relation"_s,
                                         u"vat_number"_s, u"sdi_code"_s,    u"pec"_s};

class Operation {
public:
    Operation(AccountStore& accounts, ServiceRoleData& data, Database& db, const AccountAdminRequest& request,
              Standing caller)
        : m_accounts(accounts)
        , m_data(data)
        , m_db(db)
        , m_request(request)
        , m_caller(std::move(caller)) {}

    QJsonObject run() {
        switch (m_request.op()) {
        case Op::SignUpFamily:
            return signUpFamily();
        case Op::SignUpEducator:
            return signUpEducator();
        case Op::UpdateEmail:
            return updateEmail();
        case Op::ResetPassword:
            return resetPassword();
        }
        throw FunctionError::invalidField(u"op"_s);
    }

private:
    QString field(const QString& name) const { return m_request.text(name); }

    QString requireSchool() {
        const QString schoolId = field(u"school_id"_s);
        if (!m_data.schoolExists(schoolId)) throw FunctionError::invalidField(u"school_id"_s);
        return schoolId;
    }

    // The target's profile, for operations only an administrator of its school may run.
    QJsonObject requireAdministeredTarget() {
        const auto target = m_data.profileById(field(u"user_id"_s));
        if (!target || !m_caller.isAdminOf(columnText(*target, u"school_id"_s))) throw forbidden();
        return *target;
    }

    // The account the e-mail will sign in to, with the typed password. An account without a profile
    // (left by an attempt that failed after creating it, or by a deletion of older days) is taken over:
    // its password becomes the typed one and its sessions end, so nobody who knew the old one keeps it.
    // An e-mail whose account has a profile is taken: `taken` is thrown.
    QString accountFor(const QString& failurePrefix, const FunctionError& taken) {
        try {
            const QString password = field(u"password"_s);
            if (password.isEmpty()) throw AuthError::weakPassword();
            if (const auto account = m_accounts.findByEmail(field(u"email"_s))) {
                if (m_data.profileById(account->id)) throw taken;
                m_accounts.setPassword(account->id, password);
                return account->id;
            }
            NewAccount account;
            account.email = field(u"email"_s);
            account.password = password;
            account.emailConfirmed = true;
            return m_accounts.createAccount(account).id;
        } catch (const AuthError& error) {
            throw accountFailure(failurePrefix, error);
        }
    }

    // A profile found by e-mail is reused only for the same caller's retry of the request that made it:
    // made by this signed-in caller, in the school asked for, linked to no child yet (for a parent, to
    // none but the parent's own), and, for a parent (who only makes unapproved accounts), not approved
    // since, and never signed in to (once someone has, the account is that person's). Anything else would
    // hand another person's account to the caller.
    bool isOwnRetry(const QJsonObject& existing, const QString& schoolId) {
        const QString id = columnText(existing, u"id"_s);
        if (!m_caller.hasSession || columnText(existing, u"school_id"_s) != schoolId ||
            !isFamilyRole(columnText(existing, u"role"_s)))
            return false;
        const auto account = m_accounts.findById(id);
        if (!account || account->lastSignInAt.isValid()) return false;
        // A parent's retry may find the account already linked to some of the parent's own children.
        const QString family = m_caller.role == u"PARENT"_s ? m_caller.userId : QString();
        if (m_data.creatorOf(id) != m_caller.userId || m_data.isLinkedOutside(id, family)) return false;
        return m_caller.role == u"ADMIN"_s || !existing.value(u"is_approved"_s).toBool();
    }

    QJsonObject signUpFamily() {
        const QString role = field(u"role"_s);
        if (!isFamilyRole(role)) throw forbidden();
        const QString schoolId = requireSchool();
        const bool approved = m_request.flag(u"is_approved"_s, true);
        if (!m_caller.hasSession) {
            if (approved) throw forbidden();
        } else if (m_caller.role == u"PARENT"_s) {
            if (schoolId != m_caller.schoolId || approved) throw forbidden();
        } else if (!m_caller.isAdminOf(schoolId)) {
            throw forbidden();
        }

        QString id;
        if (const auto existing = m_data.profileByEmail(field(u"email"_s))) {
            if (!isOwnRetry(*existing, schoolId)) throw emailTaken();
            id = columnText(*existing, u"id"_s);
            try {
                // The retry's password is the one the person was given this time, and whoever held a
                // session of the account before holds none (a new password ends them all).
                m_accounts.setPassword(id, field(u"password"_s));
            } catch (const AuthError& error) {
                throw accountFailure(u"Signup failed: "_s, error);
            }
        } else {
            id = accountFor(u"Signup failed: "_s, emailTaken());
        }

        QJsonObject profile{
            {u"id"_s, id},
            {u"school_id"_s, schoolId},
            {u"first_name"_s, field(u"first_name"_s)},
            {u"last_name"_s, field(u"last_name"_s)},
            {u"email"_s, field(u"email"_s)},
            {u"phone_number"_s, field(u"phone_number"_s)},
            {u"document_id"_s, field(u"document_id"_s)},
            {u"role"_s, role},
            {u"is_approved"_s, approved},
            {u"requires_password_change"_s, !approved},
            {u"billing_name"_s, m_request.has(u"billing_name"_s)
                                    ? field(u"billing_name"_s)
                                    : field(u"first_name"_s) + u' ' + field(u"last_name"_s)},
        };
        for (const QString& column : kOptionalFamilyColumns)
            profile.insert(column, m_request.has(column) ? QJsonValue(field(column)) : QJsonValue());
        m_data.upsertProfile(profile);

        if (m_caller.hasSession)
            m_data.recordCreator(id, m_caller.userId);
        else
            m_data.recordPublicRegistration(id);
        return {{u"id"_s, id}};
    }

    QJsonObject signUpEducator() {
        const QString schoolId = requireSchool();
        if (!m_caller.isAdminOf(schoolId)) throw forbidden();
        const QString id =
            accountFor(u"Educator Signup failed: "_s,
                       accountFailure(u"Educator Signup failed: "_s, AuthError::emailExists()));
        m_data.insertProfile({
            {u"id"_s, id},
            {u"school_id"_s, schoolId},
            {u"first_name"_s, field(u"first_name"_s)},
            {u"last_name"_s, field(u"last_name"_s)},
            {u"email"_s, field(u"email"_s)},
            {u"phone_number"_s, field(u"phone_number"_s)},
            {u"gender"_s, field(u"gender"_s)},
            {u"role"_s, u"EDUCATOR"_s},
            {u"is_approved"_s, true},
            {u"requires_password_change"_s, true},
        });
        return {{u"id"_s, id}};
    }

    // The account and its profile change together: a profile the data API refuses to
    // update leaves the account as it was.
    QJsonObject updateEmail() {
        const QString id = columnText(requireAdministeredTarget(), u"id"_s);
        m_db.transaction([&] {
            try {
                m_accounts.setEmail(id, field(u"email"_s), true);
            } catch (const AuthError& error) {
                throw accountFailure(u"Update email failed: "_s, error);
            }
            m_data.updateProfile(id, {{u"email"_s, field(u"email"_s)}});
        });
        return {};
    }

    QJsonObject resetPassword() {
        const QString id = columnText(requireAdministeredTarget(), u"id"_s);
        m_db.transaction([&] {
            try {
                m_accounts.setPassword(id, field(u"password"_s));
            } catch (const AuthError& error) {
                throw accountFailure(u"Reset password failed: "_s, error);
            }
            m_data.updateProfile(id, {{u"requires_password_change"_s, true}});
        });
        return {};
    }

    AccountStore& m_accounts;
    ServiceRoleData& m_data;
    Database& m_db;
    const AccountAdminRequest& m_request;
    Standing m_caller;
};

Standing standingOf(const Caller& caller, ServiceRoleData& data) {
    if (!caller.isUser()) return {};
    const auto profile = data.profileById(caller.userId);
    if (!profile || !profile->value(u"is_approved"_s).toBool()) throw forbidden();
    return {true, caller.userId, columnText(*profile, u"role"_s), columnText(*profile, u"school_id"_s)};
}

} // namespace

AccountAdmin::AccountAdmin(AccountStore& accounts, RestApi& rest, Database& db)
    : m_accounts(accounts)
    , m_rest(rest)
    , m_db(db) {}

ApiResponse AccountAdmin::handle(const ApiRequest& request) {
    try {
        const AccountAdminRequest parsed = AccountAdminRequest::parse(request.body);
        ServiceRoleData data(m_rest, m_db);
        Operation operation(m_accounts, data, m_db, parsed, standingOf(request.caller, data));
        return ApiResponse::json(200, operation.run());
    } catch (const FunctionError& error) {
        return error.toResponse();
    }
}

} // namespace server
