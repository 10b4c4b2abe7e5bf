#pragma once

// A data read answered on the event loop itself while the read workers have nothing to do: a
// short read then costs no hand-off to a worker and back, which is most of its time. The read
// runs on a budget of time and size; past it, it is dropped unanswered and the caller hands it
// to the workers, who answer it from the start.

#include "core/api_types.h"
#include "core/database.h"
#include "rest/rest_api.h"

#include <QSet>
#include <optional>

namespace server {

// How long a read may hold the event loop, and how large an answer it may build there.
inline constexpr int kInlineReadMicros = 1000;
inline constexpr qsizetype kInlineReadBytes = 64 * 1024;

// Answers short reads on the event loop. A read whose answer outgrew the size budget once goes straight
// to the workers after that: the same list asked again (each refresh asks the same ones) would only be
// built twice again.
class InlineReads {
public:
    explicit InlineReads(int budgetMicros = kInlineReadMicros)
        : m_budgetMicros(budgetMicros) {}

    // The whole answer to `request` (a data API read), or nullopt when it outgrew the budget, failed, or
    // did so before.
    std::optional<ApiResponse> answer(Database& db, RestApi& rest, const ApiRequest& request);

private:
    // Digests of caller, path and query of the reads whose answers outgrew the size budget; bounded,
    // emptied when full.
    static constexpr qsizetype kRememberedReads = 1024;
    QSet<size_t> m_outgrown;
    int m_budgetMicros;
};

} // namespace server
