#include "schema/schema_installer.h"

#include "schema/chat_unread_tally.h"
#include "schema/table_schema.h"

#include <QDebug>
#include <QSqlQuery>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace server {

namespace {

QString quoted(const QString& identifier) {
    return u'"' + identifier + u'"';
}

QString quotedList(const QStringList& names) {
    QStringList q;
    for (const auto& n : names)
        q.append(quoted(n));
    return q.join(u", "_s);
}

QString sqlType(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Bool:
    case ColumnKind::Int:
        return u"INTEGER"_s;
    case ColumnKind::Numeric:
        return u"REAL"_s;
    default:
        return u"TEXT"_s;
    }
}

// The indexes this installer made on the table (the "idx_" ones; SQLite's own are left alone).
QStringList namedIndexes(Database& db, const QString& table) {
    QSqlQuery query(db.connection());
    query.prepare(
        u"SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND name LIKE 'idx\\_%' "
        "ESCAPE '\\'"_s);
    query.addBindValue(table);
    QStringList names;
    if (!query.exec()) return names;
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

// The columns a table made by an earlier version lacks are added, empty: CREATE TABLE IF NOT EXISTS
// leaves an existing table as it was. A column added this way must allow null (old rows hold none).
void addMissingColumns(Database& db, const TableDef& table) {
    QSqlQuery query(db.connection());
    query.prepare(u"SELECT name FROM pragma_table_info(?)"_s);
    query.addBindValue(table.name);
    if (!query.exec()) throw std::runtime_error("cannot read the columns of " + table.name.toStdString());
    QStringList present;
    while (query.next())
        present.append(query.value(0).toString());
    for (const auto& column : table.columns)
        if (!present.contains(column.name))
            db.exec(u"ALTER TABLE %1 ADD COLUMN %2 %3"_s.arg(quoted(table.name), quoted(column.name),
                                                             sqlType(column.kind)));
}

bool hasUniqueIndexOn(Database& db, const QString& table, const QStringList& columns) {
    QSqlQuery indexes(db.connection());
    indexes.prepare(u"SELECT name FROM pragma_index_list(?) WHERE \"unique\" = 1"_s);
    indexes.addBindValue(table);
    if (!indexes.exec()) return false;
    while (indexes.next()) {
        QSqlQuery info(db.connection());
        info.prepare(u"SELECT name FROM pragma_index_info(?) ORDER BY seqno"_s);
        info.addBindValue(indexes.value(0).toString());
        if (!info.exec()) continue;
        QStringList named;
        while (info.next())
            named.append(info.value(0).toString());
        if (named == columns) return true;
    }
    return false;
}

// A rule added to a table after databases of it existed is a named index, made at start. Rows that already
// break it are left as they are, the server starts and the log names them; the rule holds once they are
// mended and the server starts again (the data API's own check refuses new duplicates meanwhile).
void addLaterUniques(Database& db, const TableDef& table) {
    for (const QStringList& columns : table.laterUniques) {
        if (hasUniqueIndexOn(db, table.name, columns)) continue;
        QStringList notNull;
        for (const auto& c : columns)
            notNull.append(quoted(c) + u" IS NOT NULL"_s);
        QSqlQuery taken(db.connection());
        const QString list = quotedList(columns);
        taken.prepare(
            u"SELECT %1, group_concat(%4, ', ') FROM %2 WHERE %3 GROUP BY %1 HAVING count(*) > 1"_s.arg(
                list, quoted(table.name), notNull.join(u" AND "_s), quoted(table.primaryKey.first())));
        if (!taken.exec()) throw std::runtime_error("cannot read " + table.name.toStdString());
        QStringList broken;
        while (taken.next()) {
            QStringList values;
            for (qsizetype i = 0; i < columns.size(); ++i)
                values.append(taken.value(int(i)).toString());
            broken.append(
                u"(%1) in rows %2"_s.arg(values.join(u", "_s), taken.value(int(columns.size())).toString()));
        }
        if (!broken.isEmpty()) {
            qWarning().noquote() << u"%1: the unique rule (%2) is not enforced: values taken twice: %3"_s.arg(
                table.name, columns.join(u", "_s), broken.join(u"; "_s));
            continue;
        }
        db.exec(u"CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)"_s.arg(
            quoted(u"uniq_"_s + table.name + u'_' + columns.join(u'_')), quoted(table.name), list));
    }
}

} // namespace

void SchemaInstaller::install(Database& db) {
    db.transaction([&] {
        for (const auto& table : Schema::instance().tables()) {
            QStringList parts;
            for (const auto& column : table.columns)
                parts.append(quoted(column.name) + u' ' + sqlType(column.kind));
            parts.append(u"PRIMARY KEY ("_s + quotedList(table.primaryKey) + u')');
            for (const auto& unique : table.uniques)
                parts.append(u"UNIQUE ("_s + quotedList(unique) + u')');
            db.exec(u"CREATE TABLE IF NOT EXISTS %1 (%2)"_s.arg(quoted(table.name), parts.join(u", "_s)));
            addMissingColumns(db, table);
            addLaterUniques(db, table);
            QStringList wanted;
            for (const auto& index : table.indexes) {
                wanted.append(u"idx_"_s + table.name + u'_' + index.join(u'_'));
                db.exec(u"CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)"_s.arg(
                    quoted(wanted.last()), quoted(table.name), quotedList(index)));
            }
            // An index an earlier version made and this one no longer has would still tempt the planner.
            for (const auto& name : namedIndexes(db, table.name))
                if (!wanted.contains(name)) db.exec(u"DROP INDEX IF EXISTS "_s + quoted(name));
        }
        // Filled by the account holder when an anonymous family signs up; read by the public child
        // registration.
        db.exec(
            u"CREATE TABLE IF NOT EXISTS auth_public_registrations (profile_id TEXT PRIMARY KEY, created_at TEXT)"_s);
        // Filled by the account holder with the signed-in caller who made a family profile: only that
        // caller's retry may reuse it.
        db.exec(u"CREATE TABLE IF NOT EXISTS auth_account_creators (profile_id TEXT PRIMARY KEY, created_by "
                "TEXT NOT NULL, created_at TEXT)"_s);
        db.exec(
            u"CREATE TABLE IF NOT EXISTS invoice_counters (school_id TEXT NOT NULL, year INTEGER NOT NULL, "
            "last_number INTEGER NOT NULL, PRIMARY KEY (school_id, year))"_s);
        ChatUnreadTally::install(db);
    });
}

} // namespace server
