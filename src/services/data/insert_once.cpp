#include "services/data/insert_once.h"

#include "services/rules/changed_columns.h"
#include "supabase/supabase_error.h"

#include <QJsonObject>
#include <QStringList>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Whether every sent row is stored under its id with the values sent.
bool allStoredAsSent(const QString& table, const QJsonArray& sent, const QJsonArray& stored) {
    for (const QJsonValue& value : sent) {
        const QJsonObject row = value.toObject();
        const auto same = std::ranges::find_if(stored, [&row](const QJsonValue& candidate) {
            return candidate.toObject().value(u"id"_s) == row.value(u"id"_s);
        });
        if (same == stored.end()) return false;
        const QJsonObject kept = (*same).toObject();
        for (auto it = row.begin(); it != row.end(); ++it)
            if (!changedColumns::sameValue(changedColumns::kindOf(table, it.key()), it.value(),
                                           kept.value(it.key())))
                return false;
    }
    return true;
}

} // namespace

QCoro::Task<> insertOnce(supabase::QueryBuilder table, QJsonArray rows) {
    supabase::QueryBuilder insert = table;
    insert.insert(rows);
    std::exception_ptr duplicate;
    try {
        co_await insert.execute();
        co_return;
    } catch (const supabase::PostgrestError& error) {
        if (error.code() != u"23505"_s) throw;
        duplicate = std::current_exception();
    }
    QStringList ids;
    QStringList columns;
    for (const QJsonValue& row : std::as_const(rows))
        ids.append(row.toObject().value(u"id"_s).toString());
    if (!rows.isEmpty()) columns = rows.first().toObject().keys();
    supabase::QueryBuilder read = table;
    read.select(columns.join(u','));
    read.in(u"id"_s, ids);
    const QJsonArray stored = (co_await read.execute()).toArray();
    if (!allStoredAsSent(table.table(), rows, stored)) std::rethrow_exception(duplicate);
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
