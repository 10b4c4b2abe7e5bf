#pragma once

// SQLite statements kept by their text: a statement of a shape seen before costs a reset and new
// values, not another parse and plan. One cache per connection, used from that connection's thread.

#include <QString>
#include <memory>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class StatementCache {
public:
    // One use of a statement: the holder binds and steps it; it is reset (its values cleared)
    // when the lease goes, so that no finished read keeps a snapshot open.
    class Lease {
    public:
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        sqlite3_stmt* get() const { return m_statement; }

    private:
        friend class StatementCache;
        Lease(sqlite3_stmt* statement, bool* inUse)
            : m_statement(statement)
            , m_inUse(inUse) {}
        sqlite3_stmt* m_statement;
        bool* m_inUse; // null: a statement of this lease alone, finalized with it
    };

    StatementCache() = default;
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // Finalizes every kept statement and serves `connection` from now on (null: none).
    void reset(sqlite3* connection);

    // The statement of `sql`, prepared on first use. A text already in use further up the stack (a
    // look-up made while its own rows are read) gets a statement of its own for this lease.
    // Throws std::runtime_error with SQLite's words when the text does not prepare.
    Lease acquire(const QString& sql);

private:
    struct Kept {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };
    void finalizeIdle();
    sqlite3_stmt* prepare(const QString& sql) const;

    // Statements of texts built from whitelisted names and placeholders: the shapes a server meets
    // are few, so a full cache means something unusual and is simply emptied.
    static constexpr size_t kMaxKept = 512;
    sqlite3* m_connection = nullptr;
    std::unordered_map<QString, std::unique_ptr<Kept>> m_kept;
};

} // namespace server
