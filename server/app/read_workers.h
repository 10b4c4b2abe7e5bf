#pragma once

// Threads that answer data API reads away from the event loop, each with its own
// connection to the database: in WAL mode they read committed rows while the event loop
// writes, so a long answer holds up no one. Each read runs in one read transaction (one
// consistent snapshot, as when it ran between two writes on the event loop). Writes,
// their commit order and their realtime publication stay on the event loop.

#include "core/api_types.h"
#include "rest/rest_api.h"

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

class ReadWorkers : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(ApiResponse)>;

    // Opens `threads` connections to `databasePath`; throws std::runtime_error when one fails.
    ReadWorkers(const QString& databasePath, DataSettings settings, int threads, QObject* parent = nullptr);
    // Waits for the reads under way; their answers are dropped.
    ~ReadWorkers() override;

    // Answers `request` (a data API read) on a worker; `done` runs on this object's thread.
    void submit(ApiRequest request, Done done);

private:
    struct Job {
        ApiRequest request;
        Done done;
    };
    void stop();
    void work(const QString& databasePath, DataSettings settings, std::string* failure);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    int m_opened = 0;
    std::vector<std::thread> m_threads;
};

} // namespace server
