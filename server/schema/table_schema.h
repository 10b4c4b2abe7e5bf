#pragma once

// The data API's whitelist: every table, column, kind, constraint and embeddable relation
// that clients can reach. Nothing outside this description is ever named in SQL text.

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace server {

enum class ColumnKind {
    Text,
    Bool,
    Int,
    Numeric,
    Date,
    Timestamp,
    Timestamptz,
    Time,
    Json,
    TextArray,
    JsonArray
};

QString columnKindTypeName(ColumnKind kind); // the PostgreSQL type name, for messages and realtime

enum class DefaultKind { None, Value, Uuid, Now };

struct ColumnDef {
    QString name;
    ColumnKind kind = ColumnKind::Text;
    bool required = false;
    DefaultKind defaultKind = DefaultKind::None;
    QJsonValue defaultValue; // for DefaultKind::Value
    QStringList allowed;     // enumeration, case-sensitive; empty = any
    std::optional<double> minimum;
    std::optional<double> maximum;
    bool serverSetOnInsert = false; // a sent value is ignored and "now" stored

    ColumnDef(QString n, ColumnKind k)
        : name(std::move(n))
        , kind(k) {}
    ColumnDef& req() {
        required = true;
        return *this;
    }
    ColumnDef& def(QJsonValue v) {
        defaultKind = DefaultKind::Value;
        defaultValue = std::move(v);
        return *this;
    }
    ColumnDef& uuid() {
        defaultKind = DefaultKind::Uuid;
        return *this;
    }
    ColumnDef& now() {
        defaultKind = DefaultKind::Now;
        return *this;
    }
    ColumnDef& oneOf(QStringList values) {
        allowed = std::move(values);
        return *this;
    }
    ColumnDef& range(double lo, double hi) {
        minimum = lo;
        maximum = hi;
        return *this;
    }
    ColumnDef& serverSet() {
        serverSetOnInsert = true;
        return *this;
    }
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey;
    QList<QStringList> uniques;
    QList<QStringList> indexes;
    // Unique rules whose last column, a date or timestamp, counts by its calendar month.
    QList<QStringList> monthUniques = {};
    // Unique rules the table gained after databases of it existed: named indexes made at start rather
    // than table constraints (see SchemaInstaller), checked on writes like `uniques`.
    QList<QStringList> laterUniques = {};

    const ColumnDef* column(const QString& columnName) const;
    int columnIndex(const QString& columnName) const; // -1 when unknown
    bool hasColumn(const QString& columnName) const { return column(columnName) != nullptr; }
    bool hasSchoolId() const { return hasColumn(QStringLiteral("school_id")); }
    QStringList columnNames() const;
};

// A to-one relation usable for embedding: from.column → to.toColumn.
struct RelationDef {
    QString fromTable;
    QString column;
    QString toTable;
    QString toColumn;
};

class Schema {
public:
    static const Schema& instance();

    const TableDef* table(const QString& name) const;
    const QList<TableDef>& tables() const { return m_tables; }
    // Relations from `fromTable` towards `toTable`, optionally narrowed by a hint (the foreign-key column).
    QList<RelationDef> relations(const QString& fromTable, const QString& toTable,
                                 const QString& hint = {}) const;

private:
    Schema();
    QList<TableDef> m_tables;
    QList<RelationDef> m_relations;
};

} // namespace server
