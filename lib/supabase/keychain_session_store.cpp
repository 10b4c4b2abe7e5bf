/*
 * Keeps the session blob under one service and key in the credential store through QKeychain jobs.
 * Each of load, save and clear creates its own job, owns it through a unique_ptr with auto-delete
 * off, and awaits it through run. No failure is thrown: load answers an empty blob, and the first
 * failure of the process is logged once through reportFailure.
 */
#include "supabase/keychain_session_store.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <memory>
#include <qt6keychain/keychain.h>
#include <utility>

namespace supabase {

namespace {

Q_LOGGING_CATEGORY(lcKeychain, "pimbrook.supabase.keychain")

// Starts `job` and waits for it; the job is owned here, not auto-deleted.
QCoro::Task<> run(QKeychain::Job* job) {
    // The wait on finished is set up before start, so a job that finishes at once is not missed.
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

// Said once per run: a desktop without a credential store fails every job alike ("Unknown error").
void reportFailure(const QKeychain::Job& job) {
    static bool reported = false;
    // std::exchange returns the previous value, so only the first call logs.
    if (std::exchange(reported, true)) return;
    qCInfo(lcKeychain).noquote() << "The desktop's credential store does not answer: the session will not be "
                                    "remembered after the app closes."
                                 << job.errorString();
}

} // namespace

KeychainSessionStore::KeychainSessionStore(QString service, QString key)
    : m_service(std::move(service))
    , m_key(std::move(key)) {}

QCoro::Task<QByteArray> KeychainSessionStore::load() {
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    // The job must outlive finished so that error() and binaryData() can still be read. The
    // unique_ptr deletes it when the coroutine ends.
    job->setAutoDelete(false);
    job->setKey(m_key);
    co_await run(job.get());
    // A missing entry is the normal signed-out state, so it is neither logged nor treated as a
    // failure.
    if (job->error() == QKeychain::EntryNotFound) co_return QByteArray();
    if (job->error() != QKeychain::NoError) {
        reportFailure(*job);
        co_return QByteArray();
    }
    co_return job->binaryData();
}

QCoro::Task<> KeychainSessionStore::save(QByteArray blob) {
    auto job = std::make_unique<QKeychain::WritePasswordJob>(m_service);
    job->setAutoDelete(false);
    job->setKey(m_key);
    job->setBinaryData(blob);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError) reportFailure(*job);
}

QCoro::Task<> KeychainSessionStore::clear() {
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(m_service);
    job->setAutoDelete(false);
    job->setKey(m_key);
    co_await run(job.get());
    // Deleting an entry that does not exist is treated as success.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) reportFailure(*job);
}

} // namespace supabase
