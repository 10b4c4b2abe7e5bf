/*
 * Sends updates and deletes with their rows asked back, and reads the empty answer to tell what
 * happened. sendAskingRows turns the backend's changed-meanwhile error into StaleWriteError.
 * guardedWrite and guardedStateDelete follow an empty answer with reads that tell a row the rules
 * skipped from one that is gone or changed. reloadOnStale lets a page refresh its list before a
 * stale error reaches it.
 */
#include "services/data/guarded_write.h"

#include "supabase/supabase_error.h"

#include <QJsonValue>

using namespace Qt::StringLiterals;

StaleWriteError::StaleWriteError()
    : std::runtime_error(message().toStdString()) {}

StaleWriteError::StaleWriteError(const QString& text)
    : std::runtime_error(text.toStdString()) {}

QString StaleWriteError::message() {
    return u"Questo elemento è stato modificato o eliminato nel frattempo: la lista è stata aggiornata."_s;
}

RefusedWriteError::RefusedWriteError()
    : std::runtime_error(message().toStdString()) {}

QString RefusedWriteError::message() {
    return u"Operazione non consentita: l'elemento è ancora presente e non è stato modificato."_s;
}

bool isChangedMeanwhile(const std::exception& error) {
    if (dynamic_cast<const StaleWriteError*>(&error)) return true;
    const auto* e = dynamic_cast<const supabase::Error*>(&error);
    // It needs all three: a Data-kind error, code P0001, and a message starting with the prefix.
    // P0001 with any other text is not treated as stale.
    return e && e->kind() == supabase::Error::Kind::Data && e->code() == u"P0001"_s &&
           e->message().startsWith(u"changed meanwhile:"_s);
}

namespace {

// The rows the write sent back; the backend's refusal of a stale decision becomes StaleWriteError.
QCoro::Task<QJsonArray> sendAskingRows(supabase::QueryBuilder write) {
    write.select();
    bool stale = false;
    QJsonValue answer;
    try {
        answer = co_await write.execute();
    } catch (const supabase::Error& error) {
        if (!isChangedMeanwhile(error)) throw;
        stale = true;
    }
    if (stale) throw StaleWriteError();
    co_return answer.toArray();
}

QCoro::Task<bool> readsARow(supabase::QueryBuilder read) {
    // One row is enough to learn that the filters still match something.
    read.limit(1);
    const QJsonValue rows = co_await read.execute();
    co_return !rows.toArray().isEmpty();
}

} // namespace

QCoro::Task<QJsonArray> guardedWrite(supabase::QueryBuilder write, NoRow noRow) {
    auto sending = sendAskingRows(write);
    const QJsonArray rows = co_await std::move(sending);
    if (!rows.isEmpty()) co_return rows;
    if (noRow == NoRow::Stale) throw StaleWriteError();
    // The backend answers a row its rules skip as it answers a row that is gone: only a read tells them
    // apart. It runs only when nothing came back, so a write that lands costs no extra request.
    auto checking = readsARow(write.sameRowsRead());
    if (co_await std::move(checking)) throw RefusedWriteError();
    co_return rows;
}

QCoro::Task<QJsonArray> guardedStateDelete(supabase::QueryBuilder write, supabase::QueryBuilder row) {
    auto sending = sendAskingRows(write);
    const QJsonArray rows = co_await std::move(sending);
    if (!rows.isEmpty()) co_return rows;
    // The delete's own filters are read first, so a row the rules skipped becomes
    // RefusedWriteError. Only then does the key-only read report a row still there in another
    // state as stale. If both reads find nothing, the row is gone and the empty rows are returned.
    auto skipped = readsARow(write.sameRowsRead());
    if (co_await std::move(skipped)) throw RefusedWriteError();
    auto changed = readsARow(std::move(row));
    if (co_await std::move(changed)) throw StaleWriteError();
    co_return rows;
}

// Only changed-meanwhile errors call reload, and the same error is rethrown after it. Other
// exceptions pass through without a reload.
QCoro::Task<> reloadOnStale(QCoro::Task<> write, std::function<void()> reload) {
    try {
        co_await std::move(write);
    } catch (const std::exception& error) {
        if (!isChangedMeanwhile(error)) throw;
        if (reload) reload();
        throw;
    }
}
