#pragma once

// Copies the write-ahead log back into the database file on a thread of its own, so that no
// commit of the writer waits for a checkpoint and the disk flushes that come with it. The
// writer's connection tells it after each commit how long the log has grown.

#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

namespace server {

class Database;

class Checkpointer {
public:
    // The log's length (in pages) past which it is copied back: SQLite's own default.
    static constexpr int kPages = 1000;
    // How many times that length the log may reach before the writer copies it back itself.
    static constexpr int kCatchUpFactor = 8;

    // Takes over the checkpoints of `writer` (an open connection to a file).
    explicit Checkpointer(Database& writer, int pages = kPages);
    // Stops the thread and gives the writer SQLite's own checkpoints back.
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

private:
    static int afterCommit(void* self, sqlite3* connection, const char* schema, int pages);
    void run(std::string path);

    sqlite3* m_writer;
    const int m_pages;
    // The log's length when a checkpoint was last asked for, and when the writer last copied it
    // back itself (the writer's thread only).
    int m_askedAt = 0;
    int m_copiedAt = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_asked = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace server
