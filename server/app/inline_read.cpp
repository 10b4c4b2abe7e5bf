#include "app/inline_read.h"

#include "http/answer_compression.h"

#include <chrono>
#include <sqlite3.h>

namespace server {

namespace {

using Clock = std::chrono::steady_clock;

// Virtual machine steps between two looks at the clock: a few microseconds of work.
constexpr int kStepsBetweenChecks = 1000;

struct Budget {
    Clock::time_point deadline;
    bool spent = false;
};

int stopWhenSpent(void* context) {
    auto* budget = static_cast<Budget*>(context);
    if (Clock::now() < budget->deadline) return 0;
    budget->spent = true;
    return 1; // the statement stops with SQLITE_INTERRUPT
}

// Watches the connection's statements for as long as it lives.
class BudgetWatch {
public:
    BudgetWatch(sqlite3* connection, Budget& budget)
        : m_connection(connection) {
        sqlite3_progress_handler(m_connection, kStepsBetweenChecks, stopWhenSpent, &budget);
    }
    ~BudgetWatch() { sqlite3_progress_handler(m_connection, 0, nullptr, nullptr); }
    BudgetWatch(const BudgetWatch&) = delete;
    BudgetWatch& operator=(const BudgetWatch&) = delete;

private:
    sqlite3* m_connection;
};

size_t digestOf(const ApiRequest& request) {
    return qHashMulti(0, request.caller.userId, int(request.caller.role), request.path, request.rawQuery);
}

} // namespace

std::optional<ApiResponse> InlineReads::answer(Database& db, RestApi& rest, const ApiRequest& request) {
    if (!db.handle() || db.inTransaction()) return std::nullopt;
    const size_t digest = digestOf(request);
    if (m_outgrown.contains(digest)) return std::nullopt;
    Budget budget{Clock::now() + std::chrono::microseconds(m_budgetMicros)};
    ApiResponse response;
    try {
        const BudgetWatch watch(db.handle(), budget);
        // One snapshot for the rows and their count, as on a worker.
        db.transaction([&] { response = rest.handle(request); });
    } catch (const std::exception&) {
        // A worker meets the same failure and answers it.
        return std::nullopt;
    }
    // Rows and their shaping past the last look at the clock count too.
    if (response.stream || response.body.size() > kInlineReadBytes) {
        if (m_outgrown.size() >= kRememberedReads) m_outgrown.clear();
        m_outgrown.insert(digest);
        return std::nullopt;
    }
    // Time alone is not remembered: a read past the budget once may have met pages not yet cached.
    if (budget.spent || Clock::now() >= budget.deadline) return std::nullopt;
    compressForClient(response, request);
    return response;
}

} // namespace server
