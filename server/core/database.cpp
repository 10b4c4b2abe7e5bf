#include "core/database.h"

#include "core/private_files.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <stdexcept>

namespace server {

Database::~Database() {
    close();
}

void Database::open(const QString& filePath) {
    close();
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

void Database::transaction(const std::function<void()>& work) {
    if (m_depth > 0) {
        work();
        return;
    }
    if (!m_db.transaction()) throw std::runtime_error("cannot begin transaction");
    ++m_depth;
    try {
        work();
    } catch (...) {
        --m_depth;
        m_db.rollback();
        throw;
    }
    --m_depth;
    if (!m_db.commit()) {
        m_db.rollback();
        throw std::runtime_error("commit failed: " + m_db.lastError().text().toStdString());
    }
}

} // namespace server
