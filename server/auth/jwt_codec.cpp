/*
 * Signs and checks HS256 tokens with libsodium's HMAC-SHA256, keeping two pieces of shared state
 * under one mutex: cached claims of tokens whose signature already held, and ended session ids.
 * verify looks a token up by its digest, falls back to decode for the full structural and
 * signature check, then applies exp and the ended-session list on every call. setSecret empties
 * the cache so claims checked under an old secret stop counting.
 */
#include "auth/jwt_codec.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QList>
#include <optional>
#include <sodium.h>

namespace server {

namespace {

// Base64url without '=' padding, the encoding of every token segment.
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray encodeSegment(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64(kBase64Url);
}

// Any base64 error, JSON parse error or non-object JSON yields nullopt, which decode treats as
// malformed.
std::optional<QJsonObject> decodeSegment(const QByteArray& segment) {
    const auto decoded = QByteArray::fromBase64Encoding(segment, QByteArray::Base64UrlEncoding |
                                                                     QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

// The key a checked token is kept under: its digest, so that looking a presented token up compares
// nothing an attacker could learn a kept token from.
QByteArray digestOf(const QByteArray& token) {
    // A 16-byte unkeyed BLAKE2b digest of the whole token string, used only as the cache key.
    QByteArray digest(16, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), size_t(digest.size()),
                       reinterpret_cast<const unsigned char*>(token.constData()), size_t(token.size()),
                       nullptr, 0);
    return digest;
}

} // namespace

JwtCodec::JwtCodec(QByteArray secret)
    : m_secret(std::move(secret)) {}

void JwtCodec::setSecret(QByteArray secret) {
    std::lock_guard lock(m_signedMutex);
    m_secret = std::move(secret);
    // Cached claims were checked against the old secret, so they go with it.
    m_signed.clear();
}

QByteArray JwtCodec::mac(const QByteArray& signingInput) const {
    QByteArray out(crypto_auth_hmacsha256_BYTES, '\0');
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(m_secret.constData()),
                                static_cast<size_t>(m_secret.size()));
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(signingInput.constData()),
                                  static_cast<unsigned long long>(signingInput.size()));
    crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

QString JwtCodec::sign(const QJsonObject& claims) const {
    static const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")},
                                    {QStringLiteral("typ"), QStringLiteral("JWT")}};
    const QByteArray signingInput = encodeSegment(header) + '.' + encodeSegment(claims);
    // All three segments are base64url ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(signingInput + '.' + mac(signingInput).toBase64(kBase64Url));
}

JwtCheck JwtCodec::verify(const QByteArray& token) const {
    return verify(token, QDateTime::currentSecsSinceEpoch());
}

JwtCheck JwtCodec::verify(const QByteArray& token, qint64 nowSecs) const {
    JwtCheck check;
    const QByteArray digest = digestOf(token);
    {
        std::lock_guard lock(m_signedMutex);
        const auto found = m_signed.constFind(digest);
        if (found != m_signed.constEnd()) {
            // A cache hit sets parts to 3 so the check below runs; status stays Malformed until
            // the expiry check sets it.
            check.parts = 3;
            check.claims = *found;
        }
    }
    if (check.parts == 0) {
        check = decode(token);
        if (check.status != JwtCheck::Status::Valid) return check;
        std::lock_guard lock(m_signedMutex);
        // At kMaxSigned (1024) entries the cache is emptied whole, not trimmed; tokens are then
        // decoded again on their next use.
        if (m_signed.size() >= kMaxSigned) m_signed.clear();
        // A token is cached once its signature holds, even if already expired, because expiry is
        // judged below on each call.
        m_signed.insert(digest, check.claims);
    }
    const QJsonValue exp = check.claims.value(QStringLiteral("exp"));
    // A missing or non-numeric exp never expires; exp equal to now already counts as expired, e.g.
    // exp 1000 at nowSecs 1000.
    check.status = exp.isDouble() && static_cast<qint64>(exp.toDouble()) <= nowSecs
                       ? JwtCheck::Status::Expired
                       : JwtCheck::Status::Valid;
    if (check.ok() && isSessionEnded(check.claims.value(QStringLiteral("session_id")).toString()))
        check.status = JwtCheck::Status::Expired;
    return check;
}

bool JwtCodec::isSessionEnded(const QString& sessionId) const {
    if (sessionId.isEmpty()) return false;
    std::lock_guard lock(m_signedMutex);
    return m_endedSessions.contains(sessionId);
}

void JwtCodec::endSessions(const QStringList& sessionIds) const {
    if (sessionIds.isEmpty()) return;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    std::lock_guard lock(m_signedMutex);
    // Entries older than kEndedSessionKeptSecs are pruned on each call; an id ended again gets the
    // newer time.
    m_endedSessions.removeIf(
        [now](const auto& ended) { return ended.value() < now - kEndedSessionKeptSecs; });
    for (const QString& id : sessionIds)
        m_endedSessions.insert(id, now);
}

void JwtCodec::restoreEndedSessions(const QHash<QString, qint64>& ended) const {
    std::lock_guard lock(m_signedMutex);
    m_endedSessions.insert(ended);
}

// Structure, algorithm and signature; Valid when they hold (the expiry is the caller's to check).
JwtCheck JwtCodec::decode(const QByteArray& token) const {
    JwtCheck check;
    const QList<QByteArray> parts = token.split('.');
    // parts is recorded before the count check so a malformed result still reports how many
    // segments were seen.
    check.parts = static_cast<int>(parts.size());
    if (parts.size() != 3) return check;

    const auto header = decodeSegment(parts.at(0));
    const auto claims = decodeSegment(parts.at(1));
    const auto signature = QByteArray::fromBase64Encoding(
        parts.at(2), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!header || !claims || !signature) return check;
    // Only HS256: accepting "none" or another algorithm named by the token itself would let anyone forge one.
    if (header->value(QStringLiteral("alg")).toString() != QLatin1String("HS256")) {
        check.status = JwtCheck::Status::BadSignature;
        return check;
    }
    // The MAC covers the segments exactly as presented, not re-encoded, so any change to their
    // bytes breaks the match.
    const QByteArray expected = mac(parts.at(0) + '.' + parts.at(1));
    // The length check comes first because sodium_memcmp compares a fixed number of bytes from
    // both buffers.
    if ((*signature).size() != expected.size() ||
        sodium_memcmp((*signature).constData(), expected.constData(), static_cast<size_t>(expected.size())) !=
            0) {
        check.status = JwtCheck::Status::BadSignature;
        return check;
    }
    check.claims = *claims;
    check.status = JwtCheck::Status::Valid;
    return check;
}

} // namespace server
