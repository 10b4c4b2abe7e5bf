/*
 * Reads and writes rows through leased prepared statements from the database's statement cache,
 * converting between JSON rows and stored values with ValueCodec. Every statement goes through
 * bound(), which prepares it and binds the values, and then through step(), which walks the rows.
 * Any engine failure becomes a generic internal ApiError, and the engine's message goes only to
 * the log. The statement texts of each table are built on first use and cached. Before executing,
 * writes check the primary key, the UNIQUE sets and the month-unique sets with COUNT queries. Each
 * write then appends a RowChange, which takeChanges hands out and discardChanges drops.
 */
#include "rest/row_store.h"

#include "rest/api_error.h"
#include "schema/value_codec.h"

#include <QDebug>
#include <optional>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace server {

// Adds double quotes without escaping any quote inside the name, so the name given must be one of
// the schema's own.
QString quoteIdentifier(const QString& whitelistedName) {
    return u'"' + whitelistedName + u'"';
}

// Builds one `"col" = ?` per key column, in key order, joined by conjunction. The row's key values
// become the binds, and each key column must exist in the table.
SqlFragment primaryKeyCondition(const TableDef& table, const QJsonObject& row) {
    QList<SqlFragment> parts;
    for (const auto& key : table.primaryKey)
        parts.append(
            {quoteIdentifier(key) + u" = ?"_s, {ValueCodec::toStorage(*table.column(key), row.value(key))}});
    return SqlFragment::conjunction(parts);
}

namespace {

QString columnList(const TableDef& table) {
    QStringList names;
    for (const auto& c : table.columns)
        names.append(quoteIdentifier(c.name));
    return names.join(u", "_s);
}

// Gives the text shown in a duplicate-key detail. Strings appear as they are, null or missing
// values as "null", booleans as t or f, numbers with up to 15 significant digits, and arrays and
// objects as empty text.
QString displayValue(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isNull() || v.isUndefined()) return u"null"_s;
    if (v.isBool()) return v.toBool() ? u"t"_s : u"f"_s;
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    return {};
}

} // namespace

RowStore::RowStore(Database& db)
    : m_db(db) {}

namespace {

// Binds a value as the Qt driver does: null variants and null strings as NULL, numbers as numbers,
// everything else as its text.
int bindValue(sqlite3_stmt* statement, int index, const QVariant& value) {
    // The null check comes first, so a null Int or null QString binds as NULL and not as 0 or
    // empty text.
    if (value.isNull()) return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which matters because `bytes` dies when
        // this case returns.
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        // UInt is bound as a 64-bit value because it can exceed the range of int.
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    default: {
        const QString text = value.toString();
        if (text.isNull()) return sqlite3_bind_null(statement, index);
        // The length is in bytes, two per UTF-16 unit.
        return sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
    }
    }
}

// A read cut short on purpose (its time ran out) is not the engine failing.
void warnUnlessInterrupted(const char* what, sqlite3* db) {
    if (db && sqlite3_errcode(db) == SQLITE_INTERRUPT) return;
    qWarning().noquote() << "data API:" << what << (db ? sqlite3_errmsg(db) : "no connection");
}

} // namespace

StatementCache::Lease RowStore::bound(const QString& sql, const QVariantList& binds) {
    // The lease is held in an optional so that a lease acquired inside the try can be used after
    // it.
    std::optional<StatementCache::Lease> lease;
    try {
        lease.emplace(m_db.statements().acquire(sql));
    } catch (const std::runtime_error& error) {
        // The engine's words stay in the log: a client only learns that the server failed.
        qWarning().noquote() << "data API: statement could not be prepared:" << error.what();
        throw ApiError(ApiErrorKind::Internal, u"internal error"_s);
    }
    // SQLite numbers its parameters from 1, so bind i goes to parameter i + 1.
    for (int i = 0; i < binds.size(); ++i)
        if (bindValue(lease->get(), i + 1, binds.at(i)) != SQLITE_OK) {
            warnUnlessInterrupted("value could not be bound:", m_db.handle());
            throw ApiError(ApiErrorKind::Internal, u"internal error"_s);
        }
    return std::move(*lease);
}

qsizetype RowStore::step(sqlite3_stmt* statement, const std::function<void(sqlite3_stmt*)>& row) {
    qsizetype rows = 0;
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        if (row) row(statement);
        ++rows;
    }
    // Any result other than SQLITE_DONE, including an interrupt, throws, and the rows already
    // handed to `row` are not undone.
    if (result != SQLITE_DONE) {
        warnUnlessInterrupted("statement failed:", m_db.handle());
        throw ApiError(ApiErrorKind::Internal, u"internal error"_s);
    }
    return rows;
}

QList<QVariantList> RowStore::query(const QString& sql, const QVariantList& binds) {
    const StatementCache::Lease statement = bound(sql, binds);
    QList<QVariantList> rows;
    // The column count is read once, before stepping, and every row is sized to it.
    const int columns = sqlite3_column_count(statement.get());
    step(statement.get(), [&](sqlite3_stmt* s) {
        QVariantList values;
        values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            values.append(storedValue(s, i));
        rows.append(std::move(values));
    });
    return rows;
}

void RowStore::execute(const QString& sql, const QVariantList& binds) {
    const StatementCache::Lease statement = bound(sql, binds);
    step(statement.get(), {});
}

namespace {

QString source(const TableDef& table, const SqlFragment& from) {
    return from.isEmpty() ? quoteIdentifier(table.name) : from.sql;
}

QString selectSql(const QString& selectFrom, const SqlFragment& where, const QString& orderBy, qint64 limit,
                  qint64 offset, QVariantList& binds) {
    QString sql = selectFrom;
    binds += where.binds;
    if (!where.isEmpty()) sql += u" WHERE "_s + where.sql;
    if (!orderBy.isEmpty()) sql += u" ORDER BY "_s + orderBy;
    // SQLite needs a LIMIT before an OFFSET, so when only an offset is given the limit binds as
    // -1, which means no limit. For example, limit -1 with offset 20 gives LIMIT -1 OFFSET 20, and
    // limit -1 with offset 0 adds no clause at all.
    if (limit >= 0 || offset > 0) {
        sql += u" LIMIT ? OFFSET ?"_s;
        binds << QVariant(limit >= 0 ? limit : qint64(-1)) << QVariant(offset);
    }
    return sql;
}

} // namespace

QList<QJsonObject> RowStore::select(const TableDef& table, const SqlFragment& where, const QString& orderBy,
                                    qint64 limit, qint64 offset, const SqlFragment& from) {
    QList<QJsonObject> rows;
    // Value i maps to table.columns[i] because selectFrom lists every column in the table's order.
    for (const auto& stored : selectStored(table, where, orderBy, limit, offset, from)) {
        QJsonObject row;
        for (int i = 0; i < stored.size(); ++i) {
            const ColumnDef& c = table.columns.at(i);
            row.insert(c.name, ValueCodec::fromStorage(c, stored.at(i)));
        }
        rows.append(row);
    }
    return rows;
}

QList<QVariantList> RowStore::selectStored(const TableDef& table, const SqlFragment& where,
                                           const QString& orderBy, qint64 limit, qint64 offset,
                                           const SqlFragment& from) {
    QList<QVariantList> rows;
    const int n = int(table.columns.size());
    readStored(
        table, where, orderBy, limit, offset,
        [&](sqlite3_stmt* s) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row.append(storedValue(s, i));
            rows.append(std::move(row));
        },
        from);
    return rows;
}

QVariant storedValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    // NULL comes back as a null QString variant and every integer as qint64, which is how the Qt
    // driver gives them.
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    default:
        return QString(static_cast<const QChar*>(sqlite3_column_text16(statement, column)),
                       sqlite3_column_bytes16(statement, column) / qsizetype(sizeof(QChar)));
    }
}

qsizetype RowStore::readStored(const TableDef& table, const SqlFragment& where, const QString& orderBy,
                               qint64 limit, qint64 offset, const std::function<void(sqlite3_stmt*)>& row,
                               const SqlFragment& from) {
    // The binds of `from` come first because its text precedes the WHERE in the statement, and the
    // limit and offset binds follow last.
    QVariantList binds = from.binds;
    const QString sql =
        selectSql(texts(table).selectFrom + source(table, from), where, orderBy, limit, offset, binds);
    const StatementCache::Lease statement = bound(sql, binds);
    return step(statement.get(), row);
}

qint64 RowStore::count(const TableDef& table, const SqlFragment& where, const SqlFragment& from) {
    QString sql = u"SELECT COUNT(*) FROM "_s + source(table, from);
    if (!where.isEmpty()) sql += u" WHERE "_s + where.sql;
    const auto rows = query(sql, from.binds + where.binds);
    return rows.isEmpty() ? 0 : rows.first().first().toLongLong();
}

qint64 RowStore::countRange(const TableDef& table, const SqlFragment& where, qint64 limit, qint64 offset,
                            const SqlFragment& from) {
    // Without a limit or an offset this is a plain count. Otherwise it counts the rows of a
    // limited subquery: 50 matching rows with limit 20 and offset 40 give 10.
    if (limit < 0 && offset <= 0) return count(table, where, from);
    QString sql = u"SELECT COUNT(*) FROM (SELECT 1 FROM "_s + source(table, from);
    if (!where.isEmpty()) sql += u" WHERE "_s + where.sql;
    sql += u" LIMIT ? OFFSET ?)"_s;
    const auto rows =
        query(sql, from.binds + where.binds +
                       QVariantList{QVariant(limit >= 0 ? limit : qint64(-1)), QVariant(offset)});
    return rows.isEmpty() ? 0 : rows.first().first().toLongLong();
}

const RowStore::TableTexts& RowStore::texts(const TableDef& table) {
    // The texts are keyed by the TableDef's address, so a definition at the same address is always
    // taken to be the same table.
    auto it = m_texts.find(&table);
    if (it != m_texts.end()) return it.value();
    TableTexts texts;
    const QString name = quoteIdentifier(table.name);
    texts.selectFrom = u"SELECT %1 FROM "_s.arg(columnList(table));
    QStringList marks, sets, keys;
    for (const auto& c : table.columns) {
        marks.append(u"?"_s);
        sets.append(quoteIdentifier(c.name) + u" = ?"_s);
    }
    for (const auto& key : table.primaryKey)
        keys.append(quoteIdentifier(key) + u" = ?"_s);
    const QString byKey = keys.join(u" AND "_s);
    texts.insert = u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(name, columnList(table), marks.join(u", "_s));
    texts.update = u"UPDATE %1 SET %2 WHERE %3"_s.arg(name, sets.join(u", "_s), byKey);
    texts.remove = u"DELETE FROM %1 WHERE %2"_s.arg(name, byKey);
    // The taken texts follow the order primary key, then uniques, then laterUniques, and
    // checkUnique indexes them in that same order.
    QList<QStringList> keySets{table.primaryKey};
    keySets += table.uniques;
    keySets += table.laterUniques;
    for (const QStringList& names : keySets) {
        QStringList parts;
        for (const auto& n : names)
            parts.append(quoteIdentifier(n) + u" = ?"_s);
        // With the row being updated left out by its primary key.
        texts.taken.append(u"SELECT COUNT(*) FROM %1 WHERE %2"_s.arg(name, parts.join(u" AND "_s)));
    }
    return m_texts.insert(&table, texts).value();
}

void RowStore::checkUnique(const TableDef& table, const QJsonObject& row, const QJsonObject* exceptRow) {
    const TableTexts& texts = this->texts(table);
    // Set 0 is the primary key; set s after that is uniques[s-1], and past the end of the uniques,
    // laterUniques. With two uniques and one later unique, s = 3 gives u = 2 and therefore
    // laterUniques[0].
    const qsizetype sets = 1 + table.uniques.size() + table.laterUniques.size();
    for (qsizetype s = 0; s < sets; ++s) {
        const qsizetype u = s - 1;
        const QStringList& names = s == 0 ? table.primaryKey
                                   : u < table.uniques.size()
                                       ? table.uniques.at(u)
                                       : table.laterUniques.at(u - table.uniques.size());
        // A set holding any null or missing value is skipped, as SQL UNIQUE lets NULLs repeat. On
        // update, a set whose values all equal the old row's is skipped too, since it cannot newly
        // collide.
        bool anyNull = false;
        bool changed = exceptRow == nullptr;
        QVariantList binds;
        binds.reserve(names.size() + table.primaryKey.size());
        for (const auto& name : names) {
            const QJsonValue v = row.value(name);
            if (v.isNull() || v.isUndefined()) anyNull = true;
            if (exceptRow && exceptRow->value(name) != v) changed = true;
            binds.append(ValueCodec::toStorage(*table.column(name), v));
        }
        if (anyNull || !changed) continue;
        QString sql = texts.taken.at(s);
        // The old row is excluded by its old primary key so that it is not counted as a duplicate
        // of itself.
        if (exceptRow) {
            const SqlFragment pk = primaryKeyCondition(table, *exceptRow);
            sql += u" AND NOT ("_s + pk.sql + u')';
            binds += pk.binds;
        }
        const auto found = query(sql, binds);
        if (found.isEmpty() || found.first().first().toLongLong() == 0) continue;
        QStringList shown;
        for (const auto& name : names)
            shown.append(displayValue(row.value(name)));
        const QString constraint =
            s == 0 ? table.name + u"_pkey"_s : table.name + u'_' + names.join(u'_') + u"_key"_s;
        throw ApiError(ApiErrorKind::UniqueViolation,
                       u"duplicate key value violates unique constraint \"%1\""_s.arg(constraint),
                       u"Key (%1)=(%2) already exists."_s.arg(names.join(u", "_s), shown.join(u", "_s)));
    }
    // The month-unique sets are checked only after every plain set has passed.
    for (const QStringList& names : table.monthUniques)
        checkMonthUnique(table, names, row, exceptRow);
}

void RowStore::checkMonthUnique(const TableDef& table, const QStringList& names, const QJsonObject& row,
                                const QJsonObject* exceptRow) {
    // The month is the first seven characters of the value's text, compared through substr on the
    // stored column.
    const auto monthOf = [](const QJsonValue& v) { return v.toString().left(7); };
    bool changed = exceptRow == nullptr;
    QStringList parts;
    QVariantList binds;
    for (const auto& name : names) {
        const QJsonValue v = row.value(name);
        // If any value of the set is null or missing, nothing is checked for that set.
        if (v.isNull() || v.isUndefined()) return;
        // Only the last name of the set is compared by month; the others must match exactly.
        const bool isMonth = name == names.last();
        if (exceptRow &&
            (isMonth ? monthOf(exceptRow->value(name)) != monthOf(v) : exceptRow->value(name) != v))
            changed = true;
        parts.append(isMonth ? u"substr(%1, 1, 7) = ?"_s.arg(quoteIdentifier(name))
                             : quoteIdentifier(name) + u" = ?"_s);
        binds.append(isMonth ? QVariant(monthOf(v)) : ValueCodec::toStorage(*table.column(name), v));
    }
    if (!changed) return;
    QString sql =
        u"SELECT COUNT(*) FROM %1 WHERE %2"_s.arg(quoteIdentifier(table.name), parts.join(u" AND "_s));
    if (exceptRow) {
        const SqlFragment pk = primaryKeyCondition(table, *exceptRow);
        sql += u" AND NOT ("_s + pk.sql + u')';
        binds += pk.binds;
    }
    const auto found = query(sql, binds);
    if (found.isEmpty() || found.first().first().toLongLong() == 0) return;
    throw ApiError(ApiErrorKind::UniqueViolation,
                   u"duplicate key value violates unique constraint \"%1_%2_month_key\""_s.arg(
                       table.name, names.join(u'_')),
                   u"Key (%1) already exists for that month."_s.arg(names.join(u", "_s)));
}

void RowStore::insert(const TableDef& table, const QJsonObject& row) {
    // The change is recorded only after the INSERT has executed, so a failed write leaves no
    // record behind.
    checkUnique(table, row, nullptr);
    QVariantList binds;
    binds.reserve(table.columns.size());
    for (const auto& c : table.columns)
        binds.append(ValueCodec::toStorage(c, row.value(c.name)));
    execute(texts(table).insert, binds);
    m_changes.append({table.name, RowChange::Type::Insert, row, {}});
}

void RowStore::update(const TableDef& table, const QJsonObject& oldRow, const QJsonObject& newRow) {
    checkUnique(table, newRow, &oldRow);
    QVariantList binds;
    // The binds are every new column value followed by the old key, matching SET … WHERE key in
    // the text, so an update can also change the primary key.
    binds.reserve(table.columns.size() + table.primaryKey.size());
    for (const auto& c : table.columns)
        binds.append(ValueCodec::toStorage(c, newRow.value(c.name)));
    for (const auto& key : table.primaryKey)
        binds.append(ValueCodec::toStorage(*table.column(key), oldRow.value(key)));
    execute(texts(table).update, binds);
    m_changes.append({table.name, RowChange::Type::Update, newRow, oldRow});
}

void RowStore::remove(const TableDef& table, const QJsonObject& row) {
    QVariantList binds;
    for (const auto& key : table.primaryKey)
        binds.append(ValueCodec::toStorage(*table.column(key), row.value(key)));
    execute(texts(table).remove, binds);
    // A delete records no new row and keeps the removed row as the old one.
    m_changes.append({table.name, RowChange::Type::Delete, {}, row});
}

QList<RowChange> RowStore::takeChanges() {
    QList<RowChange> out;
    // The swap leaves m_changes empty for the next request.
    out.swap(m_changes);
    return out;
}

} // namespace server
