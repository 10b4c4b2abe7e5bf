#include "services/data/supabase_auth_service.h"

#include "services/data/insert_once.h"
#include "services/platform/local_storage_service.h"
#include "supabase/supabase_client.h"
#include "utils/error_log.h"

#include <QJsonObject>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

QString normalizedEmail(const QString& email) {
    return email.trimmed().toLower();
}

} // namespace

// Each operation copies what it needs before its first await, so the service object may go away while
// the call runs.

QCoro::Task<supabase::Session> SupabaseAuthService::signIn(QString email, QString password) const {
    supabase::SupabaseClient& client = *m_client;
    co_return co_await client.auth().signInWithPassword(normalizedEmail(email), password);
}

QCoro::Task<> SupabaseAuthService::signOut() const {
    supabase::SupabaseClient& client = *m_client;
    // Before the backend call: a failed sign-out still leaves automatic sign-in off on this machine.
    LocalStorageService::remove(Preferences::autoLogin.name);
    co_await client.auth().signOut();
}

QCoro::Task<QString> SupabaseAuthService::changeOwnPassword(QString currentPassword,
                                                            QString newPassword) const {
    supabase::AuthClient& auth = m_client->auth();
    const std::optional<QJsonObject> user = auth.currentUser();
    const QString email = user ? user->value(u"email"_s).toString() : QString();
    if (email.isEmpty()) throw std::runtime_error("Utente non trovato");
    const QString userId = user->value(u"id"_s).toString();
    co_await auth.signInWithPassword(email, currentPassword);
    const QJsonObject attributes{{u"password"_s, newPassword}};
    co_await auth.updateUser(attributes);
    co_return userId;
}

namespace {

QCoro::Task<std::optional<AppUser>> readProfile(supabase::SupabaseClient& client, QString userId,
                                                bool throwUnanswered) {
    try {
        const QJsonValue row =
            co_await client.from(u"profiles"_s).select().eq(u"id"_s, userId).single().execute();
        co_return AppUser::fromJson(row.toObject());
    } catch (const std::exception& error) {
        logError(u"Errore nel recupero del profilo: "_s, error);
        if (throwUnanswered && isUnanswered(std::current_exception())) throw;
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<AppUser>> SupabaseAuthService::getUserProfile(QString userId) const {
    return readProfile(*m_client, std::move(userId), false);
}

QCoro::Task<std::optional<AppUser>> SupabaseAuthService::getSignedInProfile(QString userId) const {
    return readProfile(*m_client, std::move(userId), true);
}

supabase::AuthClient& SupabaseAuthService::authStateChanges() const {
    return m_client->auth();
}

QCoro::Task<> SupabaseAuthService::deleteAccount() const {
    const SupabaseAuthService self = *this;
    supabase::SupabaseClient& client = *m_client;
    co_await client.rpc(u"delete_my_account"_s);
    try {
        co_await self.signOut();
    } catch (const std::exception& error) {
        // The account no longer exists, so neither does its session: the deletion itself succeeded.
        logError(u"Uscita dopo l'eliminazione non confermata: "_s, error);
    }
}

QCoro::Task<bool> SupabaseAuthService::checkEmailExists(QString email) const {
    supabase::SupabaseClient& client = *m_client;
    // Exactly this shape (id by e-mail, at most one) is what the backend answers signed out as well.
    const QJsonValue row = co_await client.from(u"profiles"_s)
                               .select(u"id"_s)
                               .eq(u"email"_s, normalizedEmail(email))
                               .maybeSingle()
                               .execute();
    co_return row.isObject();
}
