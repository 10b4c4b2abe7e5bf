#include "core/database.h"

#include "core/private_files.h"
#include "core/wal_write_buffer.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <sqlite3.h>
#include <stdexcept>

namespace server {

Database::~Database() {
    close();
}

void Database::open(const QString& filePath) {
    close();
    installWalWriteBuffer();
    // SQLite gives the -wal and -shm files the database file's permissions: owner-only here.
    const bool onDisk = !filePath.isEmpty() && filePath != QLatin1String(":memory:");
    if (onDisk && !makePrivateFile(filePath))
        throw std::runtime_error("cannot create database " + filePath.toStdString());
    m_connectionName = QStringLiteral("pimbrook-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(filePath);
    if (!m_db.open())
        throw std::runtime_error("cannot open database " + filePath.toStdString() + ": " +
                                 m_db.lastError().text().toStdString());
    const QVariant handle = m_db.driver()->handle();
    m_handle = handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
    m_statements.reset(m_handle);
    if (m_handle) sqlite3_update_hook(m_handle, rowChanged, this);
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    exec(QStringLiteral("PRAGMA busy_timeout=5000"));
    // Pages read straight from the mapped file: a child's diary touches a page per row, and copying each
    // through read() cost more than building the answer.
    setMappedBytes(kMappedBytes);
    if (onDisk) {
        narrowToOwner(filePath + QStringLiteral("-wal"));
        narrowToOwner(filePath + QStringLiteral("-shm"));
    }
}

void Database::setMappedBytes(qint64 bytes) {
    exec(QStringLiteral("PRAGMA mmap_size=%1").arg(bytes));
    // SQLite maps at most what it was built for (2 GB here): the pages of a larger file past the map are
    // read into the page cache, which must then hold a school's lists from one refresh to the next. A
    // file the map covers, or a connection that reads without the map, keeps the small default (its
    // reads are bounded by it, and the pages a write leaves behind do not pile up).
    exec(QStringLiteral("PRAGMA cache_size=%1")
             .arg(bytes > 0 && fileBytes() > mappedBytes() ? -kPastMapCacheKiB : -kDefaultCacheKiB));
}

qint64 Database::pragmaNumber(const QString& name) {
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("PRAGMA ") + name) || !query.next()) return 0;
    return query.value(0).toLongLong();
}

qint64 Database::mappedBytes() {
    return pragmaNumber(QStringLiteral("mmap_size"));
}

qint64 Database::fileBytes() {
    return pragmaNumber(QStringLiteral("page_count")) * pragmaNumber(QStringLiteral("page_size"));
}

void Database::close() {
    if (m_connectionName.isEmpty()) return;
    m_statements.reset(nullptr);
    m_handle = nullptr;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
}

void Database::exec(const QString& sql) {
    QSqlQuery query(m_db);
    if (!query.exec(sql))
        throw std::runtime_error("sql failed: " + sql.toStdString() + ": " +
                                 query.lastError().text().toStdString());
}

void Database::step(const QString& sql) {
    const StatementCache::Lease statement = m_statements.acquire(sql);
    const int result = sqlite3_step(statement.get());
    if (result != SQLITE_DONE && result != SQLITE_ROW)
        throw std::runtime_error(sql.toStdString() + " failed: " + sqlite3_errmsg(m_handle));
}

void Database::transaction(const std::function<void()>& work) {
    if (m_depth > 0) {
        work();
        return;
    }
    const bool savepoint = m_batch;
    step(savepoint ? QStringLiteral("SAVEPOINT write") : QStringLiteral("BEGIN"));
    ++m_depth;
    try {
        work();
    } catch (...) {
        --m_depth;
        ++m_rollbacks;
        try {
            if (savepoint) {
                step(QStringLiteral("ROLLBACK TO write"));
                step(QStringLiteral("RELEASE write"));
            } else {
                step(QStringLiteral("ROLLBACK"));
            }
        } catch (const std::exception& error) {
            qWarning("rollback failed: %s", error.what());
        }
        throw;
    }
    --m_depth;
    if (savepoint)
        step(QStringLiteral("RELEASE write"));
    else
        commit();
}

void Database::watchTables(const QStringList& tables) {
    m_watched.clear();
    for (const QString& table : tables)
        m_watched.push_back(table.toUtf8());
}

void Database::rowChanged(void* self, int, const char*, const char* table, long long) {
    auto* db = static_cast<Database*>(self);
    for (const QByteArray& watched : db->m_watched)
        if (watched == table) {
            ++db->m_watchedChanges;
            return;
        }
}

qint64 Database::othersVersion() {
    const StatementCache::Lease statement = m_statements.acquire(QStringLiteral("PRAGMA data_version"));
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
        throw std::runtime_error(std::string("PRAGMA data_version failed: ") + sqlite3_errmsg(m_handle));
    return sqlite3_column_int64(statement.get(), 0);
}

void Database::commit() {
    try {
        step(QStringLiteral("COMMIT"));
    } catch (...) {
        ++m_rollbacks;
        if (!sqlite3_get_autocommit(m_handle)) step(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void Database::beginBatch() {
    if (m_batch || m_depth > 0) throw std::logic_error("a batch begins outside any transaction");
    step(QStringLiteral("BEGIN"));
    m_batch = true;
}

void Database::endBatch() {
    if (!m_batch) return;
    m_batch = false;
    commit();
}

} // namespace server
