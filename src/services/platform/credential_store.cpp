/*
 * Implements the two credential stores over the base class's reachability flag. The keychain store
 * runs one qtkeychain job per call and awaits its finished signal; the in-memory store works on a
 * hash. Any failure other than a missing entry goes through markUnreachable, which flips the flag
 * once and logs a single notice. Reads then return none instead of raising an error.
 */
#include "services/platform/credential_store.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <memory>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcCredentials, "pimbrook.credentials")

// Starts `job` and waits for it; the job is owned by the caller.
QCoro::Task<> run(QKeychain::Job* job) {
    // The awaitable is created before start(), so a job that finishes at once still has its signal
    // caught.
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

} // namespace

void CredentialStore::markUnreachable(const QString& detail) {
    // Later failures of the same run return here, so only the first is logged.
    if (!m_reachable) return;
    m_reachable = false;
    qCInfo(lcCredentials).noquote()
        << "The desktop's credential store (Secret Service or KWallet) does not answer; "
           "\"Ricordami\" cannot keep the sign-in on this computer."
        << detail;
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString name) {
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    // Auto-deletion is off because the unique_ptr owns the job, and its error and data must still
    // be read after it finishes.
    job->setAutoDelete(false);
    job->setKey(name);
    co_await run(job.get());
    // A missing entry is an ordinary empty result and does not mark the store unreachable.
    if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job->error() != QKeychain::NoError) {
        // The entry's name only: never its value.
        markUnreachable(u"Reading %1: %2"_s.arg(name, job->errorString()));
        co_return std::nullopt;
    }
    co_return job->textData();
}

QCoro::Task<> KeychainCredentialStore::write(QString name, QString value) {
    auto job = std::make_unique<QKeychain::WritePasswordJob>(m_service);
    job->setAutoDelete(false);
    job->setKey(name);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        markUnreachable(u"Storing %1: %2"_s.arg(name, job->errorString()));
}

QCoro::Task<> KeychainCredentialStore::remove(QString name) {
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(m_service);
    job->setAutoDelete(false);
    job->setKey(name);
    co_await run(job.get());
    // Removing an entry that is not there is fine. Other failures only reach the debug log and,
    // unlike read and write, leave the store reachable.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        qCDebug(lcCredentials) << "could not remove" << name << ":" << job->errorString();
}

QCoro::Task<std::optional<QString>> MemoryCredentialStore::read(QString name) {
    if (m_unavailable) {
        markUnreachable();
        co_return std::nullopt;
    }
    const auto found = m_entries.constFind(name);
    if (found == m_entries.cend()) co_return std::nullopt;
    co_return *found;
}

QCoro::Task<> MemoryCredentialStore::write(QString name, QString value) {
    if (m_unavailable) {
        markUnreachable();
        co_return;
    }
    m_entries.insert(name, value);
    co_return;
}

QCoro::Task<> MemoryCredentialStore::remove(QString name) {
    // Removal works even after setUnavailable and never marks the store unreachable.
    m_entries.remove(name);
    co_return;
}
