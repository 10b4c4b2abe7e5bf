#include "app/write_batch.h"

#include <QJsonObject>

namespace server {

WriteBatch::WriteBatch(Database& db, Publish publish, QObject* parent)
    : QObject(parent)
    , m_db(db)
    , m_publish(std::move(publish)) {
    // A zero timer fires once the event loop has dispatched the requests that were waiting with this one.
    m_commitSoon.setSingleShot(true);
    m_commitSoon.setInterval(0);
    connect(&m_commitSoon, &QTimer::timeout, this, &WriteBatch::settle);
}

WriteBatch::~WriteBatch() {
    settle();
}

void WriteBatch::run(const std::function<ApiResponse()>& write, Reply reply) {
    if (!m_db.inBatch()) {
        m_db.beginBatch();
        m_commitSoon.start();
    }
    m_pending.push_back(Written{{}, {}, std::move(reply)});
    Written& written = m_pending.back();
    m_running = &written;
    try {
        written.response = write();
    } catch (...) {
        m_running = nullptr;
        throw;
    }
    m_running = nullptr;
    if (m_pending.size() >= size_t(kMaxWrites)) settle();
}

bool WriteBatch::hold(const RowChange& change) {
    if (!m_running) return false;
    m_running->changes.push_back(change);
    return true;
}

void WriteBatch::settle() {
    if (!m_db.inBatch()) return;
    m_commitSoon.stop();
    std::vector<Written> written;
    written.swap(m_pending);
    bool committed = true;
    try {
        m_db.endBatch();
    } catch (const std::exception& error) {
        qWarning("commit failed: %s", error.what());
        committed = false;
    }
    if (!committed) {
        for (Written& write : written)
            write.reply(ApiResponse::json(
                500, QJsonObject{{QStringLiteral("message"), QStringLiteral("Internal server error")}}));
        return;
    }
    // Every change before any answer: an answer may set the next request of its connection going,
    // and a batch that one settles must not publish before this one has.
    for (const Written& write : written)
        for (const RowChange& change : write.changes)
            m_publish(change);
    for (Written& write : written)
        write.reply(std::move(write.response));
}

} // namespace server
