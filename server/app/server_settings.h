#pragma once

#include "rest/query_limits.h"

#include <QtGlobal>

namespace server {

struct ServerSettings {
    int maxRows = 0;                            // data API row cap, 0 = none
    qint64 maxObjectBytes = 50LL * 1024 * 1024; // largest storage object
    qint64 maxBodyBytes = 10LL * 1024 * 1024;   // largest request body outside storage uploads
    int accessTokenLifetimeSecs = 3600;
    bool logRequests = true; // one line per request on stderr

    // Data API query limits (query length, nesting, conditions, list values, order terms, select width,
    // embeddings): a query beyond them is refused with 400 PGRST100. Defaults in rest/query_limits.h.
    QueryLimits queryLimits;
};

} // namespace server
