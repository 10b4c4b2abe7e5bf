#include "services/data/guarded_write.h"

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

QCoro::Task<QJsonArray> guardedWrite(supabase::QueryBuilder write, NoRow noRow) {
    write.select();
    const QJsonValue answer = co_await write.execute();
    const QJsonArray rows = answer.toArray();
    if (!rows.isEmpty()) co_return rows;
    if (noRow == NoRow::Stale) throw StaleWriteError();
    // The backend answers a row its rules skip as it answers a row that is gone: only a read tells them
    // apart. It runs only when nothing came back, so a write that lands costs no extra request.
    auto check = write.sameRowsRead();
    check.limit(1);
    const QJsonValue kept = co_await check.execute();
    if (!kept.toArray().isEmpty()) throw RefusedWriteError();
    co_return rows;
}

QCoro::Task<> reloadOnStale(QCoro::Task<> write, std::function<void()> reload) {
    try {
        co_await std::move(write);
    } catch (const StaleWriteError&) {
        if (reload) reload();
        throw;
    }
}
