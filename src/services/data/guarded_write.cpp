#include "services/data/guarded_write.h"

#include <QJsonValue>

using namespace Qt::StringLiterals;

StaleWriteError::StaleWriteError()
    : std::runtime_error(message().toStdString()) {}

QString StaleWriteError::message() {
    return u"Questo elemento è stato modificato o eliminato nel frattempo: la lista è stata aggiornata."_s;
}

QCoro::Task<QJsonArray> guardedWrite(supabase::QueryBuilder write, NoRow noRow) {
    write.select();
    const QJsonValue answer = co_await write.execute();
    const QJsonArray rows = answer.toArray();
    if (rows.isEmpty() && noRow == NoRow::Stale) throw StaleWriteError();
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
