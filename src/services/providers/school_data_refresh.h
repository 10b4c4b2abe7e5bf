#pragma once

// The application-wide refresh (every 60 seconds and on return to the foreground): marks the school row
// and every school list stale so that each reloads from the backend. The signed-in profile, the
// authentication and demo providers and the services are left alone, except a profile whose read failed
// (the server did not answer), read again first. Returns at once.
//
// Each area adds its list providers to the end of the list in school_data_refresh.cpp.

namespace state {
class ProviderContainer;
}

void invalidateAllSupabaseData(state::ProviderContainer& container);
