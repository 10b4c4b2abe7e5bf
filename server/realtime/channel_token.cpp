/*
 * Verifies a channel's access token once and turns it into either a ChannelToken, holding the
 * caller and the expiry, or a TokenRefusal, holding a code and the detail shown to the client.
 */
#include "realtime/channel_token.h"

#include "http/gateway.h"

using namespace Qt::StringLiterals;

namespace server {

QString tokenExpiredText(qint64 expiresAt, qint64 nowSecs) {
    // The difference is clamped at zero, so a token checked just before expiry never reports
    // negative seconds. Example: exp 1000 at now 1030 gives 30.
    return u"Token has expired %1 seconds ago"_s.arg(qMax<qint64>(0, nowSecs - expiresAt));
}

std::variant<ChannelToken, TokenRefusal> checkChannelToken(const JwtCodec& jwt, const QByteArray& token,
                                                           qint64 nowSecs) {
    const TokenRefusal malformed{u"MalformedJWT"_s, u"The token provided is not a valid JWT"_s};
    // An empty token is refused as malformed without calling the codec.
    if (token.isEmpty()) return malformed;
    const JwtCheck check = jwt.verify(token, nowSecs);
    switch (check.status) {
    case JwtCheck::Status::Malformed:
        return malformed;
    case JwtCheck::Status::BadSignature:
        return TokenRefusal{u"JwtSignatureError"_s, u"Failed to validate JWT signature"_s};
    case JwtCheck::Status::Expired:
        return TokenRefusal{u"InvalidJWTExpiration"_s,
                            tokenExpiredText(check.claims.value(u"exp"_s).toInteger(), nowSecs)};
    case JwtCheck::Status::Valid:
        break;
    }
    // A valid signature is not enough: role must be a string and exp a number.
    const QJsonValue exp = check.claims.value(u"exp"_s);
    if (!check.claims.value(u"role"_s).isString() || !exp.isDouble())
        return TokenRefusal{u"Unauthorized"_s, u"Fields `role` and `exp` are required in JWT"_s};
    const auto caller = Gateway::callerFromClaims(check.claims);
    // Claims that yield no caller are refused with the read-permission message.
    if (!caller)
        return TokenRefusal{u"Unauthorized"_s,
                            u"You do not have permissions to read from this Channel topic"_s};
    return ChannelToken{*caller, exp.toInteger()};
}

} // namespace server
