#pragma once

// Accounts, sessions and refresh tokens of the auth service, in internal `auth_` tables.
// Used by the auth API and by the server's own account operations (provisioning, the
// key holder); the data API's deleting procedures reach it as an AccountDirectory.
// Errors are AuthError exceptions carrying the auth service's status and code.

#include "core/account_directory.h"
#include "core/database.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace server {

struct Account {
    QString id;
    QString email;              // trimmed, lower case
    QDateTime emailConfirmedAt; // invalid while unconfirmed
    QDateTime lastSignInAt;
    QDateTime createdAt;
    QDateTime updatedAt;
    QJsonObject userMetadata;
    QJsonObject appMetadata;

    bool isConfirmed() const { return emailConfirmedAt.isValid(); }
};

struct NewAccount {
    QString email;
    QString password; // empty: the account cannot sign in with a password
    bool emailConfirmed = true;
    QJsonObject userMetadata;
    QString id; // empty: a new UUID
};

struct IssuedSession {
    QString sessionId;
    QString refreshToken; // the clear token, handed out once; only its hash is stored
};

enum class LogoutScope { Local, Global, Others };

class AccountStore : public AccountDirectory {
public:
    explicit AccountStore(Database& db);

    void ensureSchema();
    Database& database() { return m_db; }

    static QString normalizeEmail(const QString& email);
    static constexpr int kMinPasswordLength = 6;

    // Accounts. Throw AuthError (email_exists, weak_password, user_not_found, validation_failed).
    Account createAccount(const NewAccount& account);
    std::optional<Account> findById(const QString& id) const;
    std::optional<Account> findByEmail(const QString& email) const;
    // A changed e-mail or password ends every session of the account but `keptSession` (the one
    // that made the change, when the person did), in the same transaction: whoever held the account
    // before (a lost phone) holds nothing any more.
    Account setEmail(const QString& id, const QString& email, bool confirmed = true,
                     const QString& keptSession = {});
    Account setPassword(const QString& id, const QString& password, const QString& keptSession = {});
    Account setEmailConfirmed(const QString& id, bool confirmed);
    // Merges the given keys into user_metadata (a null value removes the key).
    Account mergeUserMetadata(const QString& id, const QJsonObject& data);
    QList<Account> list(int offset, int limit) const;
    int count() const;
    void deleteAccount(const QString& userId) override;

    // The account whose e-mail and password match, else nullopt (timing does not tell which was wrong).
    std::optional<Account> checkCredentials(const QString& email, const QString& password);
    bool passwordMatches(const QString& id, const QString& password) const;
    // The stored hash the checks above will compare against; empty when there is none.
    QByteArray passwordHashOfEmail(const QString& email) const;
    QByteArray passwordHashOfId(const QString& id) const;
    void recordSignIn(const QString& id);

    // Sessions and refresh tokens.
    IssuedSession startSession(const QString& userId);
    // Marks the presented token used and issues its successor in the same session. Throws AuthError
    // (refresh_token_not_found, refresh_token_already_used, session_expired past the lifetime,
    // user_not_found).
    std::pair<Account, IssuedSession> rotateRefreshToken(const QString& refreshToken);
    bool isSessionActive(const QString& sessionId) const;
    void endSessions(const QString& userId, const QString& currentSessionId, LogoutScope scope);
    // Told the ids of the sessions each logout, reuse or account deletion ends (the token checker
    // then refuses their access tokens, which would otherwise hold until they expire).
    void onSessionsEnded(std::function<void(const QStringList&)> listener) {
        m_sessionsEnded = std::move(listener);
    }
    // The sessions ended within the last `keptSecs` (id → when, seconds since the epoch), so that a
    // restart goes on refusing their access tokens; older records are dropped.
    QHash<QString, qint64> recentlyEndedSessions(qint64 keptSecs);
    // How long a refresh token may be used after it was issued (each refresh issues a new one).
    void setRefreshTokenLifetime(qint64 secs) { m_refreshTokenLifetimeSecs = secs; }

private:
    QString issueRefreshToken(const QString& userId, const QString& sessionId);
    Account requireAccount(const QString& id) const;
    void touch(const QString& id, const QString& column, const QVariant& value);
    QStringList sessionIds(const QString& condition, const QVariantList& binds) const;
    // Within the ending transaction: the ends outlive the process.
    void recordEnded(const QStringList& sessionIds);
    void endSessionsFor(const QString& userId, const QString& keptSession);

    Database& m_db;
    qint64 m_refreshTokenLifetimeSecs = 30LL * 24 * 3600; // as ServerSettings' default
    std::function<void(const QStringList&)> m_sessionsEnded;
};

} // namespace server
