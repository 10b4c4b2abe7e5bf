#pragma once

// An account's session ended from elsewhere (signed out everywhere, the account deleted or reused, a
// password reset) is noticed at the next refused refresh, usually a page's read. Whatever page was open
// would otherwise wait for a profile that will not come; the person is taken back to sign-in and told why.
// Pages without a session (start-up, welcome, login, sign-up) are left where they are.

namespace state {
class ProviderContainer;
}
class Router;

// Lives as long as `router`; follows whichever backend client the container holds.
void watchSessionEnd(state::ProviderContainer& container, Router& router);
