/*
 * Keeps accounts, sessions and refresh tokens in tables on one Database, and initialises libsodium
 * in ensureSchema for its random bytes and hashing. Emails are normalised before every store or
 * lookup, so the UNIQUE constraint applies to the normalised form. Passwords are kept only as
 * PasswordHasher hashes, and refresh tokens only as digests. Each use of a refresh token marks it
 * used and issues a new one for the same session; a used token that comes back ends that session.
 * Every way of ending sessions records their ids in auth_ended_sessions and, after its
 * transaction, hands them to the m_sessionsEnded callback when one is set.
 */
#include "auth/account_store.h"

#include "auth/auth_error.h"
#include "auth/password_hasher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <sodium.h>
#include <stdexcept>

namespace server {

namespace {

// Times are stored as UTC ISO text with milliseconds in one fixed format, so text order follows
// time order, which list relies on when it sorts by created_at. An invalid time gives an empty
// string.
QString toText(const QDateTime& time) {
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

// A NULL column gives an invalid QDateTime, and text in another format gives an invalid one too.
QDateTime fromText(const QVariant& value) {
    if (value.isNull()) return {};
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs).toUTC();
}

// Metadata columns hold compact JSON text.
QString jsonText(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Text that does not parse as a JSON object gives an empty object rather than an error.
QJsonObject jsonObject(const QVariant& value) {
    return QJsonDocument::fromJson(value.toString().toUtf8()).object();
}

// Every query here goes through prepare and run, so any driver failure surfaces as a
// std::runtime_error carrying the driver's message.
QSqlQuery prepare(Database& db, const QString& sql) {
    QSqlQuery query(db.connection());
    if (!query.prepare(sql))
        throw std::runtime_error("prepare failed: " + query.lastError().text().toStdString());
    return query;
}

void run(QSqlQuery& query) {
    if (!query.exec())
        throw std::runtime_error("account store query failed: " + query.lastError().text().toStdString());
}

// Refresh tokens are stored only as this unkeyed BLAKE2b digest (32 bytes, 64 hex characters). A
// presented token is hashed the same way and found by equality on the UNIQUE token_hash column.
QString hashToken(const QString& token) {
    const QByteArray utf8 = token.toUtf8();
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(utf8.constData()),
                       static_cast<unsigned long long>(utf8.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

// 24 random bytes encode to exactly 32 base64url characters, so no padding is ever cut. The text
// is URL-safe as it stands.
QString randomToken() {
    QByteArray raw(24, '\0');
    randombytes_buf(raw.data(), static_cast<size_t>(raw.size()));
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Account and session ids are brace-less UUID text.
QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The column order here must match the indexes readAccount reads, 0 to 7.
const QString kAccountColumns = QStringLiteral(
    "id, email, email_confirmed_at, last_sign_in_at, created_at, updated_at, user_metadata, app_metadata");

Account readAccount(const QSqlQuery& query) {
    Account account;
    account.id = query.value(0).toString();
    account.email = query.value(1).toString();
    account.emailConfirmedAt = fromText(query.value(2));
    account.lastSignInAt = fromText(query.value(3));
    account.createdAt = fromText(query.value(4));
    account.updatedAt = fromText(query.value(5));
    account.userMetadata = jsonObject(query.value(6));
    account.appMetadata = jsonObject(query.value(7));
    return account;
}

// Only the first '@' is checked: it must be neither the first nor the last character, and no space
// may appear anywhere. So "a@b" passes, while "@b", "a@" and "a b@c" are refused.
void checkEmail(const QString& email) {
    const qsizetype at = email.indexOf(u'@');
    if (email.isEmpty() || at <= 0 || at == email.size() - 1 || email.contains(u' '))
        throw AuthError::validation(QStringLiteral("Unable to validate email address: invalid format"));
}

// The length is counted in UTF-16 code units, and it is the only rule applied.
void checkPassword(const QString& password) {
    if (password.size() < AccountStore::kMinPasswordLength) throw AuthError::weakPassword();
}

} // namespace

AccountStore::AccountStore(Database& db)
    : m_db(db) {}

// Each statement uses IF NOT EXISTS, so running this again on an existing database keeps its data.
void AccountStore::ensureSchema() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
    m_db.exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS auth_users ("
                       "id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, password_hash TEXT, "
                       "email_confirmed_at TEXT, last_sign_in_at TEXT, "
                       "user_metadata TEXT NOT NULL DEFAULT '{}', app_metadata TEXT NOT NULL DEFAULT '{}', "
                       "created_at TEXT NOT NULL, updated_at TEXT NOT NULL)"));
    // Sessions are not tied to auth_users by a foreign key; deleteAccount removes them explicitly.
    m_db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS auth_sessions ("
                             "id TEXT PRIMARY KEY, user_id TEXT NOT NULL, created_at TEXT NOT NULL, "
                             "refreshed_at TEXT)"));
    m_db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS auth_sessions_user ON auth_sessions(user_id)"));
    // used marks a token already rotated, and revoked marks one whose session was ended. The
    // AUTOINCREMENT id is what rotation uses to mark its row used.
    m_db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS auth_refresh_tokens ("
                             "id INTEGER PRIMARY KEY AUTOINCREMENT, token_hash TEXT NOT NULL UNIQUE, "
                             "user_id TEXT NOT NULL, session_id TEXT NOT NULL, "
                             "used INTEGER NOT NULL DEFAULT 0, revoked INTEGER NOT NULL DEFAULT 0, "
                             "created_at TEXT NOT NULL)"));
    m_db.exec(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS auth_refresh_tokens_session ON auth_refresh_tokens(session_id)"));
    // ended_at is whole seconds since the epoch, unlike the ISO text elsewhere, so
    // recentlyEndedSessions can compare it numerically.
    m_db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS auth_ended_sessions ("
                             "id TEXT PRIMARY KEY, ended_at INTEGER NOT NULL)"));
}

QString AccountStore::normalizeEmail(const QString& email) {
    return email.trimmed().toLower();
}

// Checks run in this order: email format, password length (only when a password is given),
// duplicate email, then duplicate id. All of them finish before the insert, so a clash is answered
// as an AuthError rather than as a UNIQUE constraint failure from run.
Account AccountStore::createAccount(const NewAccount& input) {
    const QString email = normalizeEmail(input.email);
    checkEmail(email);
    if (!input.password.isEmpty()) checkPassword(input.password);
    if (findByEmail(email)) throw AuthError::emailExists();
    // An empty id asks for a fresh UUID.
    const QString id = input.id.isEmpty() ? newId() : input.id;
    if (findById(id))
        throw AuthError(422, QStringLiteral("user_already_exists"),
                        QStringLiteral("User already registered"));

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Every account made here records the email provider in app_metadata.
    const QJsonObject appMetadata{{QStringLiteral("provider"), QStringLiteral("email")},
                                  {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}};
    QSqlQuery query =
        prepare(m_db, QStringLiteral("INSERT INTO auth_users (id, email, password_hash, email_confirmed_at, "
                                     "user_metadata, app_metadata, "
                                     "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(id);
    query.addBindValue(email);
    // An account created without a password stores a NULL hash, and checkCredentials and
    // passwordMatches then never accept it.
    query.addBindValue(input.password.isEmpty()
                           ? QVariant()
                           : QVariant(QString::fromLatin1(PasswordHasher::hash(input.password))));
    // Confirmation takes the creation time when emailConfirmed is set, and stays NULL otherwise.
    query.addBindValue(input.emailConfirmed ? QVariant(toText(now)) : QVariant());
    query.addBindValue(jsonText(input.userMetadata));
    query.addBindValue(jsonText(appMetadata));
    query.addBindValue(toText(now));
    query.addBindValue(toText(now));
    run(query);
    // The row is read back, so the caller receives the normalised email and the stored timestamps.
    return requireAccount(id);
}

std::optional<Account> AccountStore::findById(const QString& id) const {
    QSqlQuery query = prepare(m_db, QStringLiteral("SELECT ") + kAccountColumns +
                                        QStringLiteral(" FROM auth_users WHERE id = ?"));
    query.addBindValue(id);
    run(query);
    if (!query.next()) return std::nullopt;
    return readAccount(query);
}

// The email is normalised here as well, so callers may pass raw input.
std::optional<Account> AccountStore::findByEmail(const QString& email) const {
    QSqlQuery query = prepare(m_db, QStringLiteral("SELECT ") + kAccountColumns +
                                        QStringLiteral(" FROM auth_users WHERE email = ?"));
    query.addBindValue(normalizeEmail(email));
    run(query);
    if (!query.next()) return std::nullopt;
    return readAccount(query);
}

// Throws AuthError::userNotFound when there is no such row.
Account AccountStore::requireAccount(const QString& id) const {
    auto account = findById(id);
    if (!account) throw AuthError::userNotFound();
    return *account;
}

void AccountStore::touch(const QString& id, const QString& column, const QVariant& value) {
    // `column` is always one of this file's own literals, never outside input.
    QSqlQuery query = prepare(m_db, QStringLiteral("UPDATE auth_users SET ") + column +
                                        QStringLiteral(" = ?, updated_at = ? WHERE id = ?"));
    query.addBindValue(value);
    query.addBindValue(toText(QDateTime::currentDateTimeUtc()));
    query.addBindValue(id);
    run(query);
}

// An unchanged email skips the update and keeps every session. A changed one is written, and the
// user's other sessions are ended, in one transaction. confirmed only raises an unconfirmed
// account to confirmed; passing false never clears a confirmation.
Account AccountStore::setEmail(const QString& id, const QString& email, bool confirmed,
                               const QString& keptSession) {
    const QString normalized = normalizeEmail(email);
    checkEmail(normalized);
    Account account = requireAccount(id);
    if (account.email != normalized) {
        if (findByEmail(normalized)) throw AuthError::emailExists();
        m_db.transaction([&] {
            touch(id, QStringLiteral("email"), normalized);
            endSessionsFor(id, keptSession);
        });
    }
    // account was read before the change, so this tests the confirmation the account had on entry.
    if (confirmed && !account.isConfirmed()) return setEmailConfirmed(id, true);
    return requireAccount(id);
}

// The account must exist before the length check runs. Hashing happens before the transaction
// opens, so the transaction holds only the two writes.
Account AccountStore::setPassword(const QString& id, const QString& password, const QString& keptSession) {
    requireAccount(id);
    checkPassword(password);
    const QString hash = QString::fromLatin1(PasswordHasher::hash(password));
    m_db.transaction([&] {
        touch(id, QStringLiteral("password_hash"), hash);
        endSessionsFor(id, keptSession);
    });
    return requireAccount(id);
}

// An empty keptSession ends all of the user's sessions; otherwise every session except that one
// ends.
void AccountStore::endSessionsFor(const QString& userId, const QString& keptSession) {
    endSessions(userId, keptSession, keptSession.isEmpty() ? LogoutScope::Global : LogoutScope::Others);
}

// false sets email_confirmed_at back to NULL.
Account AccountStore::setEmailConfirmed(const QString& id, bool confirmed) {
    requireAccount(id);
    touch(id, QStringLiteral("email_confirmed_at"),
          confirmed ? QVariant(toText(QDateTime::currentDateTimeUtc())) : QVariant());
    return requireAccount(id);
}

// A shallow merge in which a null value removes its key: {"a":1,"b":2} merged with
// {"b":null,"c":3} becomes {"a":1,"c":3}.
Account AccountStore::mergeUserMetadata(const QString& id, const QJsonObject& data) {
    QJsonObject metadata = requireAccount(id).userMetadata;
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (it.value().isNull())
            metadata.remove(it.key());
        else
            metadata.insert(it.key(), it.value());
    }
    touch(id, QStringLiteral("user_metadata"), jsonText(metadata));
    return requireAccount(id);
}

// Sorting by created_at, with id to break ties, keeps pages stable when several accounts share a
// creation time.
QList<Account> AccountStore::list(int offset, int limit) const {
    QSqlQuery query =
        prepare(m_db, QStringLiteral("SELECT ") + kAccountColumns +
                          QStringLiteral(" FROM auth_users ORDER BY created_at, id LIMIT ? OFFSET ?"));
    query.addBindValue(limit);
    query.addBindValue(offset);
    run(query);
    QList<Account> accounts;
    while (query.next())
        accounts.append(readAccount(query));
    return accounts;
}

int AccountStore::count() const {
    QSqlQuery query = prepare(m_db, QStringLiteral("SELECT COUNT(*) FROM auth_users"));
    run(query);
    return query.next() ? query.value(0).toInt() : 0;
}

// Session ids are gathered before anything is deleted, so they can be recorded as ended in the
// same transaction that removes tokens, sessions and the account. The callback runs after that
// transaction, even when the list is empty.
void AccountStore::deleteAccount(const QString& userId) {
    const QStringList ended = sessionIds(QStringLiteral("user_id = ?"), {userId});
    m_db.transaction([&] {
        recordEnded(ended);
        for (const auto* sql :
             {"DELETE FROM auth_refresh_tokens WHERE user_id = ?",
              "DELETE FROM auth_sessions WHERE user_id = ?", "DELETE FROM auth_users WHERE id = ?"}) {
            QSqlQuery query = prepare(m_db, QString::fromLatin1(sql));
            query.addBindValue(userId);
            run(query);
        }
    });
    if (m_sessionsEnded) m_sessionsEnded(ended);
}

// An unknown email, an account without a password, and a wrong password all return nullopt, so the
// caller cannot tell them apart. The first two still pass the password to
// PasswordHasher::verifyDummy.
std::optional<Account> AccountStore::checkCredentials(const QString& email, const QString& password) {
    QSqlQuery query =
        prepare(m_db, QStringLiteral("SELECT id, password_hash FROM auth_users WHERE email = ?"));
    query.addBindValue(normalizeEmail(email));
    run(query);
    if (!query.next() || query.value(1).isNull()) {
        PasswordHasher::verifyDummy(password);
        return std::nullopt;
    }
    const QString id = query.value(0).toString();
    if (!PasswordHasher::verify(query.value(1).toString().toLatin1(), password)) return std::nullopt;
    // The full account is read again by id once the hash matches.
    return findById(id);
}

// Returns false for an unknown id and for an account with a NULL hash.
bool AccountStore::passwordMatches(const QString& id, const QString& password) const {
    QSqlQuery query = prepare(m_db, QStringLiteral("SELECT password_hash FROM auth_users WHERE id = ?"));
    query.addBindValue(id);
    run(query);
    return query.next() && !query.value(0).isNull() &&
           PasswordHasher::verify(query.value(0).toString().toLatin1(), password);
}

// A missing row and a NULL hash both give an empty array.
QByteArray AccountStore::passwordHashOfEmail(const QString& email) const {
    QSqlQuery query = prepare(m_db, QStringLiteral("SELECT password_hash FROM auth_users WHERE email = ?"));
    query.addBindValue(normalizeEmail(email));
    run(query);
    return query.next() ? query.value(0).toString().toLatin1() : QByteArray();
}

QByteArray AccountStore::passwordHashOfId(const QString& id) const {
    QSqlQuery query = prepare(m_db, QStringLiteral("SELECT password_hash FROM auth_users WHERE id = ?"));
    query.addBindValue(id);
    run(query);
    return query.next() ? query.value(0).toString().toLatin1() : QByteArray();
}

// Unlike touch, this leaves updated_at as it is.
void AccountStore::recordSignIn(const QString& id) {
    QSqlQuery query = prepare(m_db, QStringLiteral("UPDATE auth_users SET last_sign_in_at = ? WHERE id = ?"));
    query.addBindValue(toText(QDateTime::currentDateTimeUtc()));
    query.addBindValue(id);
    run(query);
}

// The plain token is returned once and never stored. This opens no transaction of its own;
// startSession and rotateRefreshToken call it inside theirs.
QString AccountStore::issueRefreshToken(const QString& userId, const QString& sessionId) {
    const QString token = randomToken();
    QSqlQuery query =
        prepare(m_db, QStringLiteral("INSERT INTO auth_refresh_tokens (token_hash, user_id, session_id, "
                                     "created_at) VALUES (?, ?, ?, ?)"));
    query.addBindValue(hashToken(token));
    query.addBindValue(userId);
    query.addBindValue(sessionId);
    query.addBindValue(toText(QDateTime::currentDateTimeUtc()));
    run(query);
    return token;
}

// The session row and its first refresh token are written in one transaction.
IssuedSession AccountStore::startSession(const QString& userId) {
    IssuedSession session;
    session.sessionId = newId();
    m_db.transaction([&] {
        QSqlQuery query = prepare(
            m_db, QStringLiteral("INSERT INTO auth_sessions (id, user_id, created_at) VALUES (?, ?, ?)"));
        query.addBindValue(session.sessionId);
        query.addBindValue(userId);
        query.addBindValue(toText(QDateTime::currentDateTimeUtc()));
        run(query);
        session.refreshToken = issueRefreshToken(userId, session.sessionId);
    });
    return session;
}

// Checks run in this order: unknown token, then revoked token or vanished session (both answered
// as not found), then age, then reuse, then a missing account. Failures are kept in failure rather
// than thrown inside the transaction. On success the old token is marked used, the session's
// refreshed_at is stamped, and a new token is issued for the same session.
std::pair<Account, IssuedSession> AccountStore::rotateRefreshToken(const QString& refreshToken) {
    const AuthError notFound(400, QStringLiteral("refresh_token_not_found"),
                             QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    std::optional<AuthError> failure;
    std::pair<Account, IssuedSession> result;
    m_db.transaction([&] {
        QSqlQuery query =
            prepare(m_db, QStringLiteral("SELECT id, user_id, session_id, used, revoked, created_at FROM "
                                         "auth_refresh_tokens WHERE token_hash = ?"));
        query.addBindValue(hashToken(refreshToken));
        run(query);
        if (!query.next()) {
            failure = notFound;
            return;
        }
        const qint64 rowId = query.value(0).toLongLong();
        const QString userId = query.value(1).toString();
        const QString sessionId = query.value(2).toString();
        // Revocation is tested before reuse, so a token from a session already logged out is
        // answered as not found and never ends anything further.
        if (query.value(4).toBool() || !isSessionActive(sessionId)) {
            failure = notFound;
            return;
        }
        // A device left unused that long (lost, stolen, given away) signs in again.
        if (fromText(query.value(5)).addSecs(m_refreshTokenLifetimeSecs) <= QDateTime::currentDateTimeUtc()) {
            failure = AuthError(400, QStringLiteral("session_expired"),
                                QStringLiteral("Invalid Refresh Token: Session Expired"));
            return;
        }
        if (query.value(3).toBool()) {
            // A rotated token came back: someone else may hold a copy, so the whole session ends.
            endSessions(userId, sessionId, LogoutScope::Local);
            failure = AuthError(400, QStringLiteral("refresh_token_already_used"),
                                QStringLiteral("Invalid Refresh Token: Already Used"));
            return;
        }
        auto account = findById(userId);
        if (!account) {
            failure = AuthError::userNotFound();
            return;
        }
        QSqlQuery mark =
            prepare(m_db, QStringLiteral("UPDATE auth_refresh_tokens SET used = 1 WHERE id = ?"));
        mark.addBindValue(rowId);
        run(mark);
        QSqlQuery refreshed =
            prepare(m_db, QStringLiteral("UPDATE auth_sessions SET refreshed_at = ? WHERE id = ?"));
        refreshed.addBindValue(toText(QDateTime::currentDateTimeUtc()));
        refreshed.addBindValue(sessionId);
        run(refreshed);
        // The new token belongs to the same session id; only the token changes.
        result = {*account, IssuedSession{sessionId, issueRefreshToken(userId, sessionId)}};
    });
    // Thrown after the transaction has committed, so the end of a reused session sticks.
    if (failure) throw *failure;
    return result;
}

// A session is active exactly while its row exists; endSessions deletes that row.
bool AccountStore::isSessionActive(const QString& sessionId) const {
    QSqlQuery query = prepare(m_db, QStringLiteral("SELECT 1 FROM auth_sessions WHERE id = ?"));
    query.addBindValue(sessionId);
    run(query);
    return query.next();
}

// The condition is written against auth_refresh_tokens. For auth_sessions, "session_id" is
// rewritten to "id", so Others becomes "user_id = ? AND id <> ?"; "user_id" contains no
// "session_id" and stays as it is. Tokens are revoked rather than deleted, so presenting one later
// is answered as not found.
void AccountStore::endSessions(const QString& userId, const QString& currentSessionId, LogoutScope scope) {
    QString condition;
    switch (scope) {
    case LogoutScope::Local:
        condition = QStringLiteral("user_id = ? AND session_id = ?");
        break;
    case LogoutScope::Global:
        condition = QStringLiteral("user_id = ?");
        break;
    case LogoutScope::Others:
        condition = QStringLiteral("user_id = ? AND session_id <> ?");
        break;
    }
    QString sessionCondition = condition;
    sessionCondition.replace(QStringLiteral("session_id"), QStringLiteral("id"));
    QVariantList binds{userId};
    // Global binds only the user; Local and Others also bind the session id, in the same order as
    // the placeholders.
    if (scope != LogoutScope::Global) binds.append(currentSessionId);
    // The affected ids are read before the transaction, so the ones recorded and reported are
    // exactly those the deletes remove.
    const QStringList ended = sessionIds(sessionCondition, binds);
    m_db.transaction([&] {
        recordEnded(ended);
        QSqlQuery revoke =
            prepare(m_db, QStringLiteral("UPDATE auth_refresh_tokens SET revoked = 1 WHERE ") + condition);
        QSqlQuery drop = prepare(m_db, QStringLiteral("DELETE FROM auth_sessions WHERE ") + sessionCondition);
        for (QSqlQuery* query : {&revoke, &drop}) {
            query->addBindValue(userId);
            if (scope != LogoutScope::Global) query->addBindValue(currentSessionId);
            run(*query);
        }
    });
    if (m_sessionsEnded) m_sessionsEnded(ended);
}

// binds fill the condition's placeholders in order.
QStringList AccountStore::sessionIds(const QString& condition, const QVariantList& binds) const {
    QSqlQuery query = prepare(m_db, QStringLiteral("SELECT id FROM auth_sessions WHERE ") + condition);
    for (const QVariant& bind : binds)
        query.addBindValue(bind);
    run(query);
    QStringList ids;
    while (query.next())
        ids.append(query.value(0).toString());
    return ids;
}

// An empty list returns before preparing anything. INSERT OR REPLACE means ending a session again
// moves its ended_at to now. One prepared statement is rebound for each id.
void AccountStore::recordEnded(const QStringList& sessionIds) {
    if (sessionIds.isEmpty()) return;
    QSqlQuery query = prepare(
        m_db, QStringLiteral("INSERT OR REPLACE INTO auth_ended_sessions (id, ended_at) VALUES (?, ?)"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString& id : sessionIds) {
        query.addBindValue(id);
        query.addBindValue(now);
        run(query);
    }
}

// Prunes, then reads: with keptSecs 3600 at second 10,000, rows ended before second 6,400 are
// deleted and the rest are returned as id to ended second. Because it deletes, this needs a
// connection that may write.
QHash<QString, qint64> AccountStore::recentlyEndedSessions(qint64 keptSecs) {
    const qint64 oldest = QDateTime::currentSecsSinceEpoch() - keptSecs;
    QSqlQuery drop = prepare(m_db, QStringLiteral("DELETE FROM auth_ended_sessions WHERE ended_at < ?"));
    drop.addBindValue(oldest);
    run(drop);
    QSqlQuery query = prepare(m_db, QStringLiteral("SELECT id, ended_at FROM auth_ended_sessions"));
    run(query);
    QHash<QString, qint64> ended;
    while (query.next())
        ended.insert(query.value(0).toString(), query.value(1).toLongLong());
    return ended;
}

} // namespace server
