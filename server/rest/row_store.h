#pragma once

// Row-level reads and writes of whitelisted tables, with prepared statements kept by text.
// Rows go in and come out in canonical JSON form; every change made is recorded so that it
// can be published once the surrounding transaction has committed.

#include "core/database.h"
#include "core/row_change.h"
#include "rest/sql_fragment.h"
#include "schema/table_schema.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <functional>

struct sqlite3_stmt;

namespace server {

class RowStore {
public:
    explicit RowStore(Database& db);

    Database& database() { return m_db; }

    // Every read takes its rows from `from` when given (the table as a caller reads it, a subquery named
    // as the table: AccessPolicy::readSource), from the table otherwise.
    QList<QJsonObject> select(const TableDef& table, const SqlFragment& where, const QString& orderBy = {},
                              qint64 limit = -1, qint64 offset = 0, const SqlFragment& from = {});
    qint64 count(const TableDef& table, const SqlFragment& where, const SqlFragment& from = {});
    // How many rows a select with this limit and offset gives.
    qint64 countRange(const TableDef& table, const SqlFragment& where, qint64 limit, qint64 offset,
                      const SqlFragment& from = {});
    // The same rows as stored values in the table's column order (the fast read path).
    QList<QVariantList> selectStored(const TableDef& table, const SqlFragment& where,
                                     const QString& orderBy = {}, qint64 limit = -1, qint64 offset = 0,
                                     const SqlFragment& from = {});

    // The same rows handed one by one to `row` as SQLite holds them (the statement stands on the row,
    // columns in the table's order), without a QVariant per value; the number of rows.
    qsizetype readStored(const TableDef& table, const SqlFragment& where, const QString& orderBy,
                         qint64 limit, qint64 offset, const std::function<void(sqlite3_stmt*)>& row,
                         const SqlFragment& from = {});

    // Complete canonical rows. Throw ApiError 23505 when a primary key or UNIQUE set is taken.
    void insert(const TableDef& table, const QJsonObject& row);
    void update(const TableDef& table, const QJsonObject& oldRow, const QJsonObject& newRow);
    void remove(const TableDef& table, const QJsonObject& row);

    // Runs a fixed statement with bound values; returns every row as a list of values.
    QList<QVariantList> query(const QString& sql, const QVariantList& binds = {});
    void execute(const QString& sql, const QVariantList& binds = {});

    // Changes recorded since the last call, in order.
    QList<RowChange> takeChanges();
    void discardChanges() { m_changes.clear(); }

private:
    // The statement of `sql` with `binds` bound; throws ApiError when it cannot be made.
    StatementCache::Lease bound(const QString& sql, const QVariantList& binds);
    // Steps through every row (handing each to `row` when given); the number of rows.
    qsizetype step(sqlite3_stmt* statement, const std::function<void(sqlite3_stmt*)>& row);
    void checkUnique(const TableDef& table, const QJsonObject& row, const QJsonObject* exceptRow);

    // The statement texts of a table, made once: a read or write then costs a look-up, not a
    // rebuilt text.
    struct TableTexts {
        QString selectFrom; // SELECT every column FROM (the table follows)
        QString insert;
        QString update;       // SET every column, WHERE the primary key
        QString remove;       // WHERE the primary key
        QList<QString> taken; // per key set (primary key first): is this value already taken?
    };
    const TableTexts& texts(const TableDef& table);
    void checkMonthUnique(const TableDef& table, const QStringList& names, const QJsonObject& row,
                          const QJsonObject* exceptRow);

    Database& m_db;
    QHash<const TableDef*, TableTexts> m_texts;
    QList<RowChange> m_changes;
};

QString quoteIdentifier(const QString& whitelistedName);
// A column of the row a statement stands on, as the Qt driver would have given it.
QVariant storedValue(sqlite3_stmt* statement, int column);
SqlFragment primaryKeyCondition(const TableDef& table, const QJsonObject& row);

} // namespace server
