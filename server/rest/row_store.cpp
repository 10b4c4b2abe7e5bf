#include "rest/row_store.h"

#include "rest/api_error.h"
#include "schema/value_codec.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace server {

QString quoteIdentifier(const QString& whitelistedName) {
    return u'"' + whitelistedName + u'"';
}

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

QSqlQuery& RowStore::prepared(const QString& sql) {
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) return it.value();
    if (m_statements.size() > 512) m_statements.clear();
    QSqlQuery query(m_db.connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        // The engine's words stay in the log: a client only learns that the server failed.
        qWarning().noquote() << "data API: statement could not be prepared:" << query.lastError().text();
        throw ApiError(ApiErrorKind::Internal, u"internal error"_s);
    }
    return m_statements.insert(sql, query).value();
}

QSqlQuery& RowStore::run(const QString& sql, const QVariantList& binds) {
    QSqlQuery& query = prepared(sql);
    for (int i = 0; i < binds.size(); ++i)
        query.bindValue(i, binds.at(i));
    if (!query.exec()) {
        const QString error = query.lastError().text();
        query.finish();
        qWarning().noquote() << "data API: statement failed:" << error;
        throw ApiError(ApiErrorKind::Internal, u"internal error"_s);
    }
    return query;
}

QList<QVariantList> RowStore::query(const QString& sql, const QVariantList& binds) {
    QSqlQuery& q = run(sql, binds);
    QList<QVariantList> rows;
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(q.value(i));
        rows.append(row);
    }
    q.finish();
    return rows;
}

void RowStore::execute(const QString& sql, const QVariantList& binds) {
    run(sql, binds).finish();
}

namespace {

QString selectSql(const TableDef& table, const SqlFragment& where, const QString& orderBy, qint64 limit,
                  qint64 offset, QVariantList& binds) {
    QString sql = u"SELECT "_s + columnList(table) + u" FROM "_s + quoteIdentifier(table.name);
    binds = where.binds;
    if (!where.isEmpty()) sql += u" WHERE "_s + where.sql;
    if (!orderBy.isEmpty()) sql += u" ORDER BY "_s + orderBy;
    if (limit >= 0 || offset > 0) {
        sql += u" LIMIT ? OFFSET ?"_s;
        binds << QVariant(limit >= 0 ? limit : qint64(-1)) << QVariant(offset);
    }
    return sql;
}

} // namespace

QList<QJsonObject> RowStore::select(const TableDef& table, const SqlFragment& where, const QString& orderBy,
                                    qint64 limit, qint64 offset) {
    QList<QJsonObject> rows;
    for (const auto& stored : selectStored(table, where, orderBy, limit, offset)) {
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
                                           const QString& orderBy, qint64 limit, qint64 offset) {
    QVariantList binds;
    const QString sql = selectSql(table, where, orderBy, limit, offset, binds);
    QSqlQuery& q = run(sql, binds);
    QList<QVariantList> rows;
    const int n = int(table.columns.size());
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(q.value(i));
        rows.append(std::move(row));
    }
    q.finish();
    return rows;
}

qint64 RowStore::count(const TableDef& table, const SqlFragment& where) {
    QString sql = u"SELECT COUNT(*) FROM "_s + quoteIdentifier(table.name);
    if (!where.isEmpty()) sql += u" WHERE "_s + where.sql;
    const auto rows = query(sql, where.binds);
    return rows.isEmpty() ? 0 : rows.first().first().toLongLong();
}

void RowStore::checkUnique(const TableDef& table, const QJsonObject& row, const QJsonObject* exceptRow) {
    QList<QStringList> sets{table.primaryKey};
    sets += table.uniques;
    for (int s = 0; s < sets.size(); ++s) {
        const QStringList& names = sets.at(s);
        bool anyNull = false;
        bool changed = exceptRow == nullptr;
        QList<SqlFragment> parts;
        QStringList shown;
        for (const auto& name : names) {
            const QJsonValue v = row.value(name);
            if (v.isNull() || v.isUndefined()) anyNull = true;
            if (exceptRow && exceptRow->value(name) != v) changed = true;
            parts.append(
                {quoteIdentifier(name) + u" = ?"_s, {ValueCodec::toStorage(*table.column(name), v)}});
            shown.append(displayValue(v));
        }
        if (anyNull || !changed) continue;
        SqlFragment where = SqlFragment::conjunction(parts);
        if (exceptRow) {
            SqlFragment pk = primaryKeyCondition(table, *exceptRow);
            where = SqlFragment::conjunction({where, {u"NOT ("_s + pk.sql + u')', pk.binds}});
        }
        if (count(table, where) == 0) continue;
        const QString constraint =
            s == 0 ? table.name + u"_pkey"_s : table.name + u'_' + names.join(u'_') + u"_key"_s;
        throw ApiError(ApiErrorKind::UniqueViolation,
                       u"duplicate key value violates unique constraint \"%1\""_s.arg(constraint),
                       u"Key (%1)=(%2) already exists."_s.arg(names.join(u", "_s), shown.join(u", "_s)));
    }
}

void RowStore::insert(const TableDef& table, const QJsonObject& row) {
    checkUnique(table, row, nullptr);
    QStringList marks;
    QVariantList binds;
    for (const auto& c : table.columns) {
        marks.append(u"?"_s);
        binds.append(ValueCodec::toStorage(c, row.value(c.name)));
    }
    execute(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(quoteIdentifier(table.name), columnList(table),
                                                     marks.join(u", "_s)),
            binds);
    m_changes.append({table.name, RowChange::Type::Insert, row, {}});
}

void RowStore::update(const TableDef& table, const QJsonObject& oldRow, const QJsonObject& newRow) {
    checkUnique(table, newRow, &oldRow);
    QStringList sets;
    QVariantList binds;
    for (const auto& c : table.columns) {
        sets.append(quoteIdentifier(c.name) + u" = ?"_s);
        binds.append(ValueCodec::toStorage(c, newRow.value(c.name)));
    }
    const SqlFragment pk = primaryKeyCondition(table, oldRow);
    execute(u"UPDATE %1 SET %2 WHERE %3"_s.arg(quoteIdentifier(table.name), sets.join(u", "_s), pk.sql),
            binds + pk.binds);
    m_changes.append({table.name, RowChange::Type::Update, newRow, oldRow});
}

void RowStore::remove(const TableDef& table, const QJsonObject& row) {
    const SqlFragment pk = primaryKeyCondition(table, row);
    execute(u"DELETE FROM %1 WHERE %2"_s.arg(quoteIdentifier(table.name), pk.sql), pk.binds);
    m_changes.append({table.name, RowChange::Type::Delete, {}, row});
}

QList<RowChange> RowStore::takeChanges() {
    QList<RowChange> out;
    out.swap(m_changes);
    return out;
}

} // namespace server
