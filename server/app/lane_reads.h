#pragma once

// Short data reads answered on the I/O thread that read the request, from a database connection
// of that thread's own: a one-row read then never crosses to another thread and back. It sees
// committed rows only, like a read worker; a connection asks one thing at a time, so its own
// writes are committed before it reads again. Long reads still go to the workers.

#include "app/inline_read.h"
#include "app/read_connection.h"

#include <optional>

namespace server {

class LaneReads {
public:
    // Opens a read-only connection to `databasePath`; throws std::runtime_error when it fails.
    LaneReads(const QString& databasePath, DataSettings settings, int inlineReadMicros = kInlineReadMicros);

    // The whole answer to a data API read, or nullopt when it is not short (see InlineReads).
    std::optional<ApiResponse> answer(const ApiRequest& request);

private:
    ReadConnection m_connection;
    InlineReads m_inline;
};

} // namespace server
