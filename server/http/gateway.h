#pragma once

// The checks every request passes before a service sees it: the `apikey` (header or URL
// parameter) must be one of the server's keys, and the Bearer token (the key itself when
// there is none) must be a valid token whose role becomes the request's Caller. Refusals
// come in the shape of the service that was asked.

#include "auth/jwt_codec.h"
#include "core/api_types.h"

#include <optional>
#include <variant>

namespace server {

enum class Service { Rest, Auth, Storage, Functions, Health, Unknown };

class Gateway {
public:
    explicit Gateway(const JwtCodec& jwt);

    static Service serviceOf(const QString& path);
    static QString servicePrefix(Service service);

    // nullopt when the key is one of ours (an anon or service_role key), else the 401 refusal.
    std::optional<ApiResponse> checkApiKey(const QByteArray& apiKey) const;

    // The caller proved by `bearer` (empty: the apikey stands in for it), or the refusal of `service`.
    std::variant<Caller, ApiResponse> callerFor(Service service, const QByteArray& bearer,
                                                const QByteArray& apiKey) const;

    // The Bearer token of an Authorization header value; empty when there is none.
    static QByteArray bearerToken(const QByteArray& authorization);
    // Maps verified claims to a caller; nullopt for a role this server does not know.
    static std::optional<Caller> callerFromClaims(const QJsonObject& claims);

private:
    const JwtCodec& m_jwt;
};

} // namespace server
