#pragma once

// Data API writes that arrive together are committed together. Each runs at once, in a savepoint of
// one transaction, and sees the ones before it; their answers and the changes they published wait
// for that transaction's commit, which comes as soon as the event loop has taken in what was
// waiting. One commit then costs one write of the log for all of them, and still nothing is
// answered or published before it is on disk. Anything else that uses the connection settles the
// batch first, so that it never sees rows not yet committed.

#include "core/api_types.h"
#include "core/database.h"
#include "core/row_change.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

namespace server {

class WriteBatch : public QObject {
    Q_OBJECT
public:
    using Reply = std::function<void(ApiResponse)>;
    using Publish = std::function<void(const RowChange&)>;

    // Writes joining a batch before it is committed anyway: a bound on how long one waits.
    static constexpr int kMaxWrites = 64;

    WriteBatch(Database& db, Publish publish, QObject* parent = nullptr);
    // Settles what is pending.
    ~WriteBatch() override;

    // Runs `write` (whose work runs in Database::transaction) in the batch; `reply` gets its answer
    // once the batch has committed, or an error when the commit failed.
    void run(const std::function<ApiResponse()>& write, Reply reply);
    // A change made by the write running now is held until the commit: true. False when no write of
    // the batch is running (the caller publishes it at once).
    bool hold(const RowChange& change);
    // Commits what is pending, then publishes the changes and sends the answers, in the order the
    // writes ran.
    void settle();

private:
    struct Written {
        std::vector<RowChange> changes;
        ApiResponse response;
        Reply reply;
    };

    Database& m_db;
    Publish m_publish;
    QTimer m_commitSoon;
    std::vector<Written> m_pending;
    Written* m_running = nullptr;
};

} // namespace server
