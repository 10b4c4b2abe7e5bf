/*
 * Turns the auth service's token answer, or a stored blob, into a Session and back. fromJson
 * insists on both tokens and fills a missing expiry from expires_in, then from the access token's
 * own claim. fromBlob parses the blob and goes through the same fromJson, so a stored session is
 * checked the same way.
 */
#include "supabase/session.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace supabase {

namespace {

// `exp` claim of a JWT, read without verifying (the server verifies); 0 when unreadable.
qint64 tokenExpiry(const QString& token) {
    // A JWT is three dot-separated parts; the middle one is the base64url JSON payload, which may
    // lack its padding.
    const QList<QStringView> parts = QStringView(token).split(u'.');
    if (parts.size() != 3) return 0;
    const QByteArray payload = QByteArray::fromBase64(
        parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QJsonDocument::fromJson(payload).object().value("exp"_L1).toInteger();
}

} // namespace

std::optional<Session> Session::fromJson(const QJsonObject& json, qint64 nowSeconds) {
    Session session;
    session.accessToken = json.value("access_token"_L1).toString();
    session.refreshToken = json.value("refresh_token"_L1).toString();
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty()) return std::nullopt;
    const QString tokenType = json.value("token_type"_L1).toString();
    if (!tokenType.isEmpty()) session.tokenType = tokenType;
    session.expiresIn = json.value("expires_in"_L1).toInteger();
    session.expiresAt = json.value("expires_at"_L1).toInteger();
    // With expires_at 0 or absent and expires_in 3600 at now 1000, this gives 1000 + 3600 = 4600.
    // With neither, the token's exp claim is used, and 0 stays when that is unreadable too.
    if (session.expiresAt <= 0 && session.expiresIn > 0) session.expiresAt = nowSeconds + session.expiresIn;
    if (session.expiresAt <= 0) session.expiresAt = tokenExpiry(session.accessToken);
    session.user = json.value("user"_L1).toObject();
    return session;
}

QJsonObject Session::toJson() const {
    return QJsonObject{
        {u"access_token"_s, accessToken}, {u"token_type"_s, tokenType},       {u"expires_in"_s, expiresIn},
        {u"expires_at"_s, expiresAt},     {u"refresh_token"_s, refreshToken}, {u"user"_s, user},
    };
}

QByteArray Session::toBlob() const {
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::optional<Session> Session::fromBlob(const QByteArray& blob) {
    if (blob.isEmpty()) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(blob);
    if (!doc.isObject()) return std::nullopt;
    return fromJson(doc.object());
}

} // namespace supabase
