#pragma once

// One SQLite database in WAL mode, used from the server's thread only.
// Every write path runs inside `transaction()`, which commits or rolls back as a whole.

#include "core/statement_cache.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct sqlite3;

namespace server {

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when needed) the database file; ":memory:" for tests. Throws std::runtime_error.
    void open(const QString& filePath);
    void close();

    QSqlDatabase& connection() { return m_db; }
    // The open connection's SQLite handle (null when closed), and its statements kept by text.
    sqlite3* handle() const { return m_handle; }
    StatementCache& statements() { return m_statements; }

    // Runs `work` in a transaction; commits when it returns, rolls back and rethrows when it throws.
    // Nested calls join the outer transaction. Within a batch, the transaction is a savepoint of the
    // batch's: what `work` did stays when it returns, and only that goes when it throws.
    void transaction(const std::function<void()>& work);
    // Whether a transaction is open (its writes are visible here but not yet committed).
    bool inTransaction() const { return m_depth > 0 || m_batch; }

    // Several transactions committed as one, by endBatch(). Throws std::runtime_error when the
    // commit fails (everything is rolled back then).
    void beginBatch();
    void endBatch();
    bool inBatch() const { return m_batch; }

    // How many transactions, savepoints and batches have been rolled back: rows read before one may
    // be gone since.
    quint64 rollbacks() const { return m_rollbacks; }
    // Counts the rows this connection inserts, updates or deletes in `tables`, whichever way the
    // statement came (data API, procedures, plain SQL).
    void watchTables(const QStringList& tables);
    quint64 watchedChanges() const { return m_watchedChanges; }
    // A number that changes whenever another connection (of this process or another) has committed
    // since it was last asked; this connection's own commits leave it alone. Throws std::runtime_error.
    qint64 othersVersion();

    // How much of the file is read through a memory map (see open()); 0 reads every page with read().
    void setMappedBytes(qint64 bytes);
    // As much as SQLite will map (it caps the request at the most it was built for).
    static constexpr qint64 kMappedBytes = 16LL * 1024 * 1024 * 1024;
    // The page cache of a connection whose file is larger than the map (for the pages past it), and
    // of any other.
    static constexpr int kPastMapCacheKiB = 16 * 1024;
    static constexpr int kDefaultCacheKiB = 2000;

    // Executes statements that take no parameters (schema creation). Throws std::runtime_error.
    void exec(const QString& sql);

private:
    qint64 pragmaNumber(const QString& name);
    // What SQLite maps of the file now (its cap applied), and the file's size.
    qint64 mappedBytes();
    qint64 fileBytes();
    // A fixed statement kept for the next time (transaction control).
    void step(const QString& sql);
    // Rolls back what a failed commit left open, and throws.
    void commit();
    static void rowChanged(void* self, int operation, const char* schema, const char* table, long long rowId);

    QSqlDatabase m_db;
    QString m_connectionName;
    sqlite3* m_handle = nullptr;
    StatementCache m_statements;
    int m_depth = 0;
    bool m_batch = false;
    quint64 m_rollbacks = 0;
    std::vector<QByteArray> m_watched;
    quint64 m_watchedChanges = 0;
};

} // namespace server
