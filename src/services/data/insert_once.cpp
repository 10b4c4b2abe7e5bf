#include "services/data/insert_once.h"

#include "services/data/changed_columns_write.h"
#include "services/rules/changed_columns.h"
#include "supabase/supabase_error.h"

#include <QHash>
#include <QStringList>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Rows whose insert got no answer, by table and id, as they were sent: a later send of the same id finds
// the row either as sent then (amended to the new values) or not at all.
QHash<QString, QJsonObject>& unansweredRows() {
    static QHash<QString, QJsonObject> rows;
    return rows;
}

QString keyOf(const QString& table, const QJsonObject& row) {
    return table + QChar(0x1f) + row.value(u"id"_s).toString();
}

void rememberAnswer(const QString& table, const QJsonArray& rows, bool answered) {
    for (const QJsonValue& row : rows) {
        if (answered)
            unansweredRows().remove(keyOf(table, row.toObject()));
        else
            unansweredRows().insert(keyOf(table, row.toObject()), row.toObject());
    }
}

QJsonObject storedWithId(const QJsonArray& stored, const QJsonValue& id) {
    for (const QJsonValue& candidate : stored)
        if (candidate.toObject().value(u"id"_s) == id) return candidate.toObject();
    return {};
}

} // namespace

QCoro::Task<> insertOnce(supabase::QueryBuilder table, QJsonArray rows) {
    const QString name = table.table();
    supabase::QueryBuilder insert = table;
    insert.insert(rows);
    std::exception_ptr duplicate;
    try {
        co_await insert.execute();
        rememberAnswer(name, rows, true);
        co_return;
    } catch (const supabase::PostgrestError& error) {
        if (error.code() != u"23505"_s) throw;
        duplicate = std::current_exception();
    } catch (...) {
        rememberAnswer(name, rows, !isUnanswered(std::current_exception()));
        throw;
    }
    QStringList ids;
    QStringList columns;
    for (const QJsonValue& row : std::as_const(rows))
        ids.append(row.toObject().value(u"id"_s).toString());
    for (const QJsonValue& row : std::as_const(rows))
        for (const QString& column : row.toObject().keys())
            if (!columns.contains(column)) columns.append(column);
    supabase::QueryBuilder read = table;
    read.select(columns.join(u','));
    read.in(u"id"_s, ids);
    const QJsonArray stored = (co_await read.execute()).toArray();
    // Each row is stored as sent now, or it is the row an earlier unanswered send of this side made: then
    // it is amended, guarded by what that send held (another person's change since is a conflict).
    QList<QJsonObject> amends;
    for (const QJsonValue& value : std::as_const(rows)) {
        const QJsonObject row = value.toObject();
        const QJsonObject kept = storedWithId(stored, row.value(u"id"_s));
        if (!kept.isEmpty() && changedColumns::since(name, kept, row).isEmpty()) continue;
        if (kept.isEmpty() || !unansweredRows().contains(keyOf(name, row))) std::rethrow_exception(duplicate);
        amends.append(row);
    }
    for (const QJsonObject& row : std::as_const(amends)) {
        const OpenedColumns sentBefore(unansweredRows().value(keyOf(name, row)));
        auto amending = writeChangedColumns(table, u"id"_s, row.value(u"id"_s).toString(), sentBefore, row);
        co_await std::move(amending);
    }
    rememberAnswer(name, rows, true);
}

QCoro::Task<> insertOnce(supabase::QueryBuilder table, QJsonObject row) {
    return insertOnce(std::move(table), QJsonArray{row});
}

QCoro::Task<> insertReplacing(supabase::QueryBuilder table, QJsonObject row, supabase::QueryBuilder removal) {
    try {
        auto inserting = insertOnce(table, row);
        co_await std::move(inserting);
        co_return;
    } catch (const RefusedWriteError&) {
        // No column of the row may be changed by its author.
    } catch (const supabase::PostgrestError& error) {
        // Some may (a diary entry's files), not those this send changes.
        if (error.code() != u"42501"_s) throw;
    }
    co_await guardedWrite(removal, NoRow::Fine);
    auto inserting = insertOnce(table, row);
    co_await std::move(inserting);
}

bool isUnanswered(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const supabase::NetworkError&) {
        return true;
    } catch (...) {
        return false;
    }
}
