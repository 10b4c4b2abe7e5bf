#pragma once

// The key holder behind POST /functions/v1/account-admin: creates parent, delegate and
// educator accounts and changes other people's e-mail or password while the caller keeps
// their own session. The caller is who the token proves (a session of an approved
// profile, or nobody); what each caller may do is decided before anything is written, so
// a refused request changes nothing. Replies 200 {"id"} or {}, errors {"error":"…"}.

#include "auth/account_store.h"
#include "core/api_types.h"
#include "core/database.h"
#include "rest/rest_api.h"

namespace server {

class AccountAdmin {
public:
    AccountAdmin(AccountStore& accounts, RestApi& rest, Database& db);

    ApiResponse handle(const ApiRequest& request);

private:
    AccountStore& m_accounts;
    RestApi& m_rest;
    Database& m_db;
};

} // namespace server
