#pragma once

// Creates the data API's tables, their indexes and the data side's internal tables.

#include "core/database.h"

namespace server {

class SchemaInstaller {
public:
    static void install(Database& db);
};

} // namespace server
