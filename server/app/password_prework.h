#pragma once

// The password hashes and checks a request is going to need, found before it runs, so
// that the HTTP path can compute them on another thread (argon2 is slow on purpose) and
// then run the request on the event loop without the wait. Only requests that can reach
// the work are planned: a caller the operation would refuse costs no hashing.

#include "auth/account_store.h"
#include "auth/jwt_codec.h"
#include "auth/password_hasher.h"
#include "core/api_types.h"
#include "http/gateway.h"

namespace server {

// `request` as routed to `service`: path below the service prefix, caller proved for
// every service but auth (which reads its token itself).
PasswordWork plannedPasswordWork(Service service, const ApiRequest& request, const AccountStore& accounts,
                                 const JwtCodec& jwt);

} // namespace server
