#include "app/read_workers.h"

#include "auth/account_store.h"
#include "core/database.h"
#include "http/answer_compression.h"

#include <QJsonObject>
#include <stdexcept>

namespace server {

ReadWorkers::ReadWorkers(const QString& databasePath, DataSettings settings, int threads, QObject* parent)
    : QObject(parent) {
    std::vector<std::string> failures(size_t(qMax(0, threads)));
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this, databasePath, settings, failure = &failures[size_t(i)]] {
            work(databasePath, settings, failure);
        });
    // Every connection is open (or has failed) before the first read is handed out.
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [&] { return m_opened == threads; });
    lock.unlock();
    for (const std::string& failure : failures) {
        if (failure.empty()) continue;
        stop();
        throw std::runtime_error(failure);
    }
}

ReadWorkers::~ReadWorkers() {
    stop();
}

void ReadWorkers::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        if (thread.joinable()) thread.join();
}

void ReadWorkers::submit(ApiRequest request, Done done) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(Job{std::move(request), std::move(done)});
    }
    m_wake.notify_one();
}

void ReadWorkers::work(const QString& databasePath, DataSettings settings, std::string* failure) {
    Database db;
    std::unique_ptr<AccountStore> accounts;
    std::unique_ptr<RestApi> rest;
    try {
        db.open(databasePath);
        // A read that tried to write would fail here rather than bypass the event loop's order.
        db.exec(QStringLiteral("PRAGMA query_only=ON"));
        accounts = std::make_unique<AccountStore>(db);
        rest = std::make_unique<RestApi>(db, *accounts, settings);
    } catch (const std::exception& error) {
        *failure = error.what();
    }
    {
        std::lock_guard lock(m_mutex);
        ++m_opened;
    }
    m_wake.notify_all();
    if (!rest) return;

    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        ApiResponse response;
        try {
            db.transaction([&] { response = rest->handle(job.request); });
            // Compressed here, off the event loop, like the rest of the answer's building.
            compressForClient(response, job.request);
        } catch (const std::exception& error) {
            qWarning("read failed: %s", error.what());
            response = ApiResponse::json(
                500, QJsonObject{{QStringLiteral("message"), QStringLiteral("Internal server error")}});
        }
        QMetaObject::invokeMethod(
            this, [done = std::move(job.done), response = std::move(response)] { done(response); },
            Qt::QueuedConnection);
    }
    rest.reset();
    accounts.reset();
    db.close();
}

} // namespace server
