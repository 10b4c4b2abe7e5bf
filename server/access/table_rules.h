#pragma once

// One record per table: every rule the server keeps for a table's rows. AccessPolicy reads the record for
// every path that touches the rows (select, filters, order, counts, embeddings, realtime, procedures,
// inserts, updates, deletes), so a table's rules are written once, here, beside its schema.
//
// The rules below are those of an approved caller on rows of the caller's own school; the school itself,
// the anonymous demo sandbox, unapproved callers and the service key are AccessPolicy's principles and
// hold for every table alike.

#include "rest/sql_fragment.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace server {

class AccessPolicy;
class RowStore;
class AccountDirectory;

// A column that names a row of another table by its id (a list column names several).
struct Reference {
    QString column;
    QString table;
};

// Columns a caller may not read on some rows. A hidden column is hidden everywhere: reads see its masked
// value in the answer, in every filter, order and count, so a request matches only what the caller
// reads. A hidden optional column reads null; a required one its kind's empty value (`emptyValues`).
struct HiddenColumns {
    // Whether any row is masked for this caller; unset = every row is read whole by everyone.
    std::function<bool(const AccessPolicy&)> maskedFor;
    // The `id`s of the rows this caller reads whole.
    std::function<const QSet<QString>&(AccessPolicy&)> wholeRows;
    // The columns never hidden.
    QStringList shown;
    QHash<QString, QJsonValue> emptyValues;

    bool masks(const AccessPolicy& access) const { return maskedFor && maskedFor(access); }
    // The row with its hidden columns masked.
    QJsonObject masked(const QJsonObject& row) const;
    // `(SELECT … FROM "table") AS "table"`: the table as the caller reads it, each hidden column masked
    // on the rows not read whole (whose ids are bound).
    SqlFragment maskedSource(const QString& table, const QStringList& columns,
                             const QSet<QString>& whole) const;
};

// The columns an update may change.
struct ColumnGrant {
    bool all = false;      // every column but the key
    QSet<QString> columns; // or only these
    QSet<QString> except;  // with `all`, still not these

    bool granted() const { return all || !columns.isEmpty(); }
    bool allows(const QString& column) const {
        return all ? !except.contains(column) : columns.contains(column);
    }
    void add(std::initializer_list<QString> names) { columns.unite(QSet<QString>(names)); }
};

struct TableRules {
    using RowRule = std::function<bool(AccessPolicy&, const QJsonObject&)>;

    QString table;

    // ---- the school of a row ----
    // Unset: its `school_id`.
    std::function<QString(AccessPolicy&, const QJsonObject&)> schoolOf;
    // The SQL form of "rows of school ?"; unset: `"school_id" = ?`.
    std::function<SqlFragment(const QString& school)> schoolSql;
    // For a write: what else the row names that must be of the same school (unset: nothing).
    std::function<bool(AccessPolicy&, const QJsonObject&, const QString& school)> writtenInSchool;
    // What anonymous callers may do with the demo school's rows.
    enum class Demo { None, ReadUpdate, Full };
    Demo demo = Demo::Full;
    // Rows everyone reads, anonymous callers included.
    bool public_ = false;
    // An unapproved caller reads its own row of this table (by `id`).
    bool unapprovedReadsOwnRow = false;

    // ---- reads ----
    // Which rows an approved caller reads; unset = every row of the school.
    RowRule read;
    // The same as an SQL narrowing where the rule is a plain set: nullopt = no row, an empty fragment =
    // no narrowing. Unset = no narrowing.
    std::function<std::optional<SqlFragment>(AccessPolicy&)> readSql;
    // Whether readSql alone decides (otherwise rows are judged one by one by `read`); unset = it does.
    std::function<bool(const AccessPolicy&)> readSqlExact;
    HiddenColumns hidden;

    // ---- writes ----
    RowRule insert; // unset = nobody
    // The anonymous insert this table allows beside the demo sandbox (a family's own registration).
    RowRule anonymousInsert;
    std::function<ColumnGrant(AccessPolicy&, const QJsonObject& oldRow)> update; // unset = nobody
    // The new row's values, for an update the grant allows: false = the row rule is broken.
    std::function<bool(AccessPolicy&, const QJsonObject& oldRow, const QJsonObject& newRow,
                       const QSet<QString>& changed)>
        newRowRule;
    RowRule remove; // unset = nobody

    // ---- write guards ----
    // The family's lunch deadline applies to a write of a row.
    bool lunchDeadline = false;
    // Every id a write adds to one of these columns names a row of the caller's own school.
    QList<Reference> references;
    // Written only by the server's procedures: a client's insert with a value, or update changing one,
    // is refused (the service key excepted).
    QStringList procedureColumns;
    // A row in this state may be deleted (by anyone but the service key); otherwise the delete is refused
    // as changed meanwhile, naming `notDeletableWhy`.
    std::function<bool(const QJsonObject&)> deletable;
    QString notDeletableWhy;
    // Run in the delete's transaction after each deleted row: what else goes with it.
    std::function<void(RowStore&, AccessPolicy&, AccountDirectory&, const QJsonObject&)> afterDelete;
};

// The record of `table` (a whitelisted table name; every table has one).
const TableRules& tableRules(const QString& table);
const QList<TableRules>& allTableRules();
// Every table, each after the tables its references name (the order to seed them in).
QStringList tablesInReferenceOrder();

// A text column of a row ("" when null or absent).
inline QString rowText(const QJsonObject& row, const QString& column) {
    return row.value(column).toString();
}

// `"column" IN (ids)`, the set bound as one JSON list.
SqlFragment idIn(const QString& column, const QSet<QString>& ids);
QVariant idListJson(const QSet<QString>& ids);

// The records, one file per group of tables.
QList<TableRules> peopleRules();
QList<TableRules> childRowRules();
QList<TableRules> schoolSetupRules();
QList<TableRules> messageRules();

} // namespace server
