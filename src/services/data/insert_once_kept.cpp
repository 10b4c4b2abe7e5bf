#include "services/data/insert_once_kept.h"

#include "services/data/insert_once.h"
#include "supabase/supabase_error.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

SentBeforeError::SentBeforeError(const QString& text)
    : StaleWriteError(text) {}

namespace {

// A refusal that the amend of a stored row meets (the rules skip or deny the update), as opposed to any
// other failure, which is the person's to read as it is.
bool isAmendRefusal(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const StaleWriteError&) {
        return true;
    } catch (const RefusedWriteError&) {
        return true;
    } catch (const supabase::PostgrestError& error) {
        return error.code() == u"42501"_s;
    } catch (...) {
        return false;
    }
}

QCoro::Task<bool> isStored(supabase::QueryBuilder table, QString id) {
    table.select(u"id"_s);
    table.eq(u"id"_s, id);
    const QJsonValue rows = co_await table.execute();
    co_return !rows.toArray().isEmpty();
}

} // namespace

QCoro::Task<> insertOnceKept(supabase::QueryBuilder table, QJsonObject row, QString id, QString sentBefore) {
    if (id.isEmpty()) {
        table.insert(row);
        co_await table.execute();
        co_return;
    }
    row.insert(u"id"_s, id);
    std::exception_ptr failure;
    try {
        co_await insertOnce(table, row);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // A refused insert of a row nobody stored stays the backend's refusal; only the row already there
    // under this form's own id is the earlier send.
    if (!isAmendRefusal(failure)) std::rethrow_exception(failure);
    auto reading = isStored(table, id);
    if (!co_await std::move(reading)) std::rethrow_exception(failure);
    throw SentBeforeError(sentBefore);
}

bool isSentBefore(std::exception_ptr failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const SentBeforeError&) {
        return true;
    } catch (...) {
    }
    return false;
}

QString FormRowId::take(const QString& made) const {
    if (m_id->isEmpty()) *m_id = made;
    return *m_id;
}

QCoro::Task<> FormRowId::send(QCoro::Task<> write, std::function<void()> stored) const {
    const std::shared_ptr<QString> id = m_id;
    try {
        co_await std::move(write);
    } catch (const SentBeforeError&) {
        id->clear();
        stored();
        throw;
    }
    id->clear();
    stored();
}
