/*
 * Keeps one prepared statement per SQL text for the current connection. Acquire marks it busy and
 * hands out a Lease, whose destructor resets it for reuse. A text that is already busy gets a
 * one-off statement that its lease finalizes instead. reset and finalizeIdle finalize kept
 * statements.
 */
#include "core/statement_cache.h"

#include <sqlite3.h>
#include <stdexcept>

namespace server {

StatementCache::Lease::Lease(Lease&& other) noexcept
    : m_statement(other.m_statement)
    , m_inUse(other.m_inUse) {
    other.m_statement = nullptr;
    other.m_inUse = nullptr;
}

StatementCache::Lease::~Lease() {
    if (!m_statement) return;
    if (!m_inUse) {
        sqlite3_finalize(m_statement);
        return;
    }
    // The statement is reset and its bindings are cleared before its slot is freed, so the next
    // acquire gets it unstepped and holding no old values.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    *m_inUse = false;
}

StatementCache::~StatementCache() {
    reset(nullptr);
}

void StatementCache::reset(sqlite3* connection) {
    for (auto& [sql, kept] : m_kept)
        sqlite3_finalize(kept->statement);
    m_kept.clear();
    m_connection = connection;
}

void StatementCache::finalizeIdle() {
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        if (it->second->inUse) {
            ++it;
            continue;
        }
        sqlite3_finalize(it->second->statement);
        it = m_kept.erase(it);
    }
}

sqlite3_stmt* StatementCache::prepare(const QString& sql) const {
    if (!m_connection) throw std::runtime_error("no open connection");
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times.
    if (sqlite3_prepare_v3(m_connection, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw std::runtime_error(sqlite3_errmsg(m_connection));
    }
    return statement;
}

StatementCache::Lease StatementCache::acquire(const QString& sql) {
    const auto found = m_kept.find(sql);
    if (found != m_kept.end()) {
        Kept& kept = *found->second;
        if (kept.inUse) return Lease(prepare(sql), nullptr);
        kept.inUse = true;
        return Lease(kept.statement, &kept.inUse);
    }
    // Only idle entries are dropped and busy ones stay, so the map can still exceed kMaxKept while
    // leases are held.
    if (m_kept.size() >= kMaxKept) finalizeIdle();
    auto kept = std::make_unique<Kept>();
    kept->statement = prepare(sql);
    kept->inUse = true;
    Kept& placed = *m_kept.emplace(sql, std::move(kept)).first->second;
    return Lease(placed.statement, &placed.inUse);
}

} // namespace server
