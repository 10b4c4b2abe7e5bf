#pragma once

// Accounts of the authentication service and the signed-in user's profile. Stateless: it holds only the
// process-wide backend client. Errors of the backend reach the caller, except in getUserProfile.

#include "models/app_user.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace supabase {
class AuthClient;
class SupabaseClient;
struct Session;
} // namespace supabase

// The optional values of a family account; absent ones are written as null.
struct FamilyAccountOptions {
    std::optional<QString> address;
    std::optional<QString> billingName; // first name, a blank and last name when absent
    std::optional<QString> fiscalCode;
    std::optional<QString> gender;
    bool isApproved = true; // false: the account must change its password at first sign-in
    std::optional<QString> pec;
    std::optional<QString> relation;
    std::optional<QString> sdiCode;
    std::optional<QString> vatNumber;
};

class SupabaseAuthService {
public:
    // The client must outlive the service (it is the process-wide one).
    explicit SupabaseAuthService(supabase::SupabaseClient& client)
        : m_client(&client) {}

    supabase::SupabaseClient& client() const { return *m_client; }

    // ---- Sign-in and the signed-in user ----

    // Password sign-in; the e-mail is trimmed and lower-cased first. The session carries the user and
    // its id. Throws supabase::AuthError (wrong credentials, unconfirmed e-mail) or NetworkError.
    QCoro::Task<supabase::Session> signIn(QString email, QString password) const;
    // Removes the "auto_login" preference and the local session first, then ends the backend session;
    // a failure of that last step is thrown (the local part has happened by then).
    QCoro::Task<> signOut() const;
    // Signs in again with the signed-in user's e-mail and `currentPassword`, then sets `newPassword`.
    // Returns the user's id. Throws std::runtime_error("Utente non trovato") when nobody is signed in, and
    // the backend's error otherwise (a wrong current password fails before anything changes).
    QCoro::Task<QString> changeOwnPassword(QString currentPassword, QString newPassword) const;
    // The `profiles` row of the user, or none on any failure (no row, several, unreadable, no
    // connection), which is logged as "Errore nel recupero del profilo: " and the error.
    QCoro::Task<std::optional<AppUser>> getUserProfile(QString userId) const;
    // The same for the signed-in person, except that a read with no answer at all throws (NetworkError):
    // the profile may well be there, and "nobody signed in" would show every list empty.
    QCoro::Task<std::optional<AppUser>> getSignedInProfile(QString userId) const;
    // The client whose authStateChanged signal is the stream of authentication events (sign-in,
    // sign-out, token refresh, user update).
    supabase::AuthClient& authStateChanges() const;
    // Removes the account on the backend (`delete_my_account`), then signs out. A failure of the removal
    // leaves the user signed in; a failed sign-out after it is only logged (the account is gone).
    QCoro::Task<> deleteAccount() const;
    // True when a profile has the e-mail (trimmed and lower-cased, as the backend stores it). Works
    // signed out too. Two profiles with it throw.
    QCoro::Task<bool> checkEmailExists(QString email) const;

    // ---- Account administration through the server-side key holder (account-admin) ----
    //
    // Each is one call of the key holder, which performs the steps with the privileged key; the session
    // of this client never changes. The holder's refusals and step errors ("Educator Signup failed: …",
    // "Signup failed: …", "Update email failed: …", "Reset password failed: …", "email già registrata",
    // "operazione non consentita", …) arrive as supabase::FunctionsError with that exact message.

    // A confirmed educator account with a profile that must change its password; returns the new id.
    QCoro::Task<QString> adminSignUpEducatorWithoutLogout(QString email, QString firstName, QString gender,
                                                          QString lastName, QString password,
                                                          QString phoneNumber, QString schoolId) const;
    // A parent or delegate account (role "PARENT" or "DELEGATE"), reusing the one a profile of the
    // school already holds when the caller may; returns the user id. Works signed out too (the public
    // registration, which must pass isApproved = false).
    QCoro::Task<QString> adminSignUpUserWithoutLogout(QString documentId, QString email, QString firstName,
                                                      QString lastName, QString password, QString phoneNumber,
                                                      QString role, QString schoolId,
                                                      FamilyAccountOptions options = {}) const;
    // The account's sign-in e-mail (confirmed), then the profile's.
    QCoro::Task<> adminUpdateUserEmail(QString userId, QString newEmail) const;
    // The account's password, then the profile's forced password change.
    QCoro::Task<> adminResetUserPassword(QString userId, QString newPassword) const;

private:
    supabase::SupabaseClient* m_client;
};
