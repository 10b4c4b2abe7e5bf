#include "core/checkpointer.h"

#include "core/database.h"

#include <QtGlobal>
#include <sqlite3.h>

namespace server {

Checkpointer::Checkpointer(Database& writer, int pages)
    : m_writer(writer.handle())
    , m_pages(pages) {
    const char* path = m_writer ? sqlite3_db_filename(m_writer, "main") : nullptr;
    // An in-memory database keeps no log.
    if (!path || !*path) return;
    m_thread = std::thread([this, file = std::string(path)] { run(file); });
    sqlite3_wal_hook(m_writer, afterCommit, this);
}

Checkpointer::~Checkpointer() {
    if (!m_thread.joinable()) return;
    sqlite3_wal_autocheckpoint(m_writer, kPages);
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

int Checkpointer::afterCommit(void* self, sqlite3* connection, const char* schema, int pages) {
    auto* checkpointer = static_cast<Checkpointer*>(self);
    const int length = checkpointer->m_pages;
    if (pages < length) {
        // Copied back and started over.
        checkpointer->m_askedAt = 0;
        checkpointer->m_copiedAt = 0;
        return SQLITE_OK;
    }
    // The log starts over only when a write begins with all of it copied back: under a steady flow
    // of commits the thread never gets there, and now and then the writer copies the rest itself,
    // as SQLite would.
    if (pages >= kCatchUpFactor * length &&
        (checkpointer->m_copiedAt == 0 || pages >= checkpointer->m_copiedAt + kCatchUpFactor * length)) {
        checkpointer->m_copiedAt = pages;
        sqlite3_wal_checkpoint_v2(connection, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }
    // Readers on older snapshots may keep a checkpoint from finishing: asked again only once the
    // log has grown by as much again, not after every commit.
    if (checkpointer->m_askedAt > 0 && pages < checkpointer->m_askedAt + length) return SQLITE_OK;
    checkpointer->m_askedAt = pages;
    {
        std::lock_guard lock(checkpointer->m_mutex);
        checkpointer->m_asked = true;
    }
    checkpointer->m_wake.notify_one();
    return SQLITE_OK;
}

void Checkpointer::run(std::string path) {
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        qWarning("checkpoints: cannot open the database: %s",
                 connection ? sqlite3_errmsg(connection) : "out of memory");
        sqlite3_close(connection);
        // The writer then checkpoints as it would on its own.
        sqlite3_wal_autocheckpoint(m_writer, kPages);
        return;
    }
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_asked || m_stopping; });
            if (m_stopping) break;
            m_asked = false;
        }
        // Passive: copies what no reader still needs, waits for nobody.
        if (sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) !=
                SQLITE_OK &&
            sqlite3_errcode(connection) != SQLITE_BUSY)
            qWarning("checkpoints: %s", sqlite3_errmsg(connection));
    }
    sqlite3_close(connection);
}

} // namespace server
