#pragma once

// What the client asked for through `Prefer` (several headers and comma lists) and `Accept`.

#include "core/api_types.h"

namespace server {

struct Preferences {
    bool returnRepresentation = false;
    bool mergeDuplicates = false;
    bool ignoreDuplicates = false;
    bool countExact = false;
    bool singleObject = false; // Accept: application/vnd.pgrst.object+json

    static Preferences from(const ApiRequest& request);
};

} // namespace server
