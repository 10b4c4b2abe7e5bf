#include "supabase/keychain_session_store.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <memory>
#include <qt6keychain/keychain.h>

namespace supabase {

namespace {

Q_LOGGING_CATEGORY(lcKeychain, "pimbrook.supabase.keychain")

// Starts `job` and waits for it; the job is owned here, not auto-deleted.
QCoro::Task<> run(QKeychain::Job* job) {
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

} // namespace

KeychainSessionStore::KeychainSessionStore(QString service, QString key)
    : m_service(std::move(service))
    , m_key(std::move(key)) {}

QCoro::Task<QByteArray> KeychainSessionStore::load() {
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    job->setAutoDelete(false);
    job->setKey(m_key);
    co_await run(job.get());
    if (job->error() == QKeychain::EntryNotFound) co_return QByteArray();
    if (job->error() != QKeychain::NoError) {
        qCWarning(lcKeychain) << "could not read the stored session:" << job->errorString();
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
    if (job->error() != QKeychain::NoError)
        qCWarning(lcKeychain) << "could not store the session:" << job->errorString();
}

QCoro::Task<> KeychainSessionStore::clear() {
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(m_service);
    job->setAutoDelete(false);
    job->setKey(m_key);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        qCWarning(lcKeychain) << "could not remove the stored session:" << job->errorString();
}

} // namespace supabase
