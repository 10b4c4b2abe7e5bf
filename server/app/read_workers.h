#pragma once

// Threads that answer data API reads away from the event loop, each with its own
// connection to the database: in WAL mode they read committed rows while the event loop
// writes. Each read runs in one read transaction (one consistent snapshot, as when it ran
// between two writes on the event loop). Writes, their commit order and their realtime
// publication stay on the event loop.
//
// A read whose answer turns out long is written as it is produced, at the pace the client
// takes it, and its thread leaves the pool for the time: another thread takes its place, so
// that long answers in flight never make a short one wait for a free worker. Long answers
// run at a lower scheduling priority than the pool and the event loop.

#include "core/api_types.h"
#include "rest/rest_api.h"

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace server {

class ReadWorkers : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(ApiResponse)>;

    // Long answers in flight beyond this hold their pool thread (a guard against a flood of them).
    static constexpr int kMaxLongAnswers = 64;
    // How far a long answer's producer may run ahead of its client.
    static constexpr qsizetype kStreamAheadBytes = 1024 * 1024;
    // Long answers producing at once: a quarter of the cores this process may run on, at least one.
    static int defaultLongProducers();

    // Opens `threads` connections to `databasePath`; throws std::runtime_error when one fails.
    ReadWorkers(const QString& databasePath, DataSettings settings, int threads, QObject* parent = nullptr,
                int longProducers = defaultLongProducers());
    // Stops the long answers under way and waits for every read; their answers are dropped.
    ~ReadWorkers() override;

    // Answers `request` (a data API read) on a worker; `done` runs on this object's thread,
    // once, with the whole answer or with the head of one that follows as a stream.
    void submit(ApiRequest request, Done done);
    // The same from any thread, for a `done` that may run on the worker's thread (it runs there).
    void submitDirect(ApiRequest request, Done done);

    // Whether no read is waiting or being answered in the pool (long answers aside).
    bool idle() const;

    // Threads answering reads now (pool and long answers), for tests.
    int threadCount() const;

private:
    class Sink;
    struct Job {
        ApiRequest request;
        Done done; // runs on the worker's thread
    };
    void stop();
    // A stand-in is spawned to take a long answer's place in the pool.
    void spawn(std::string* failure, bool standIn = false);
    void work(std::string* failure, bool standIn);
    // Whether a pool thread back from a long answer goes on (a stand-in then retires in its place).
    bool rejoinPool();
    void answer(Job& job, RestApi& rest, Database& db, bool* leftPool);
    // After a long answer read without the map, the connection reads through one again.
    static void mapAgain(Database& db);
    // Registers a long answer; whether its thread left the pool (a stand-in took its place).
    bool beginStream(const std::shared_ptr<BodyStream>& stream);
    void endStream(const std::shared_ptr<BodyStream>& stream, bool leftPool);
    // A long answer's turn to produce: waits while the others have every turn.
    void takeTurn();
    void giveTurn();

    const QString m_databasePath;
    const DataSettings m_settings;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_exited;
    std::condition_variable m_turnFree;
    const int m_longProducers;
    int m_producing = 0;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    int m_opened = 0;
    int m_alive = 0;
    int m_long = 0;
    int m_busy = 0;                                  // pool threads answering a read
    int m_standIns = 0;                              // stand-ins alive
    int m_retiring = 0;                              // stand-ins due to leave the pool
    std::set<std::shared_ptr<BodyStream>> m_streams; // of the long answers under way
};

} // namespace server
