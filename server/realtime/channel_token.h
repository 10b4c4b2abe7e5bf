#pragma once

// The token a channel holds (its join's `access_token`, or a later update): verified once,
// kept as the Caller it proves and its expiry, so deliveries never re-verify it.

#include "auth/jwt_codec.h"
#include "core/api_types.h"

#include <variant>

namespace server {

struct ChannelToken {
    Caller caller;
    qint64 expiresAt = 0; // seconds since the epoch

    bool expired(qint64 nowSecs) const { return nowSecs >= expiresAt; }
};

// Why a token was refused: `code` is "InvalidJWTExpiration", "MalformedJWT",
// "JwtSignatureError" or "Unauthorized".
struct TokenRefusal {
    QString code;
    QString detail;

    bool expired() const { return code == QLatin1String("InvalidJWTExpiration"); }
    QString reason() const { return code + QLatin1String(": ") + detail; } // a refused join's reason
};

std::variant<ChannelToken, TokenRefusal> checkChannelToken(const JwtCodec& jwt, const QByteArray& token,
                                                           qint64 nowSecs);

// "Token has expired N seconds ago", the text of a system error when a held token runs out.
QString tokenExpiredText(qint64 expiresAt, qint64 nowSecs);

} // namespace server
