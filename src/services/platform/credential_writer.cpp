#include "services/platform/credential_writer.h"

#include <QCoroSignal>

void CredentialWriter::enqueue(Operation operation) {
    m_queue.push_back(std::move(operation));
    if (!m_running) drain();
}

QCoro::Task<> CredentialWriter::waitUntilIdle() {
    if (m_running) co_await qCoro(this, &CredentialWriter::drained);
}

QCoro::Task<> CredentialWriter::drain() {
    m_running = true;
    // The store stays alive for the whole run even if the writer is replaced meanwhile.
    const std::shared_ptr<CredentialStore> store = m_store;
    while (!m_queue.empty()) {
        Operation operation = std::move(m_queue.front());
        m_queue.pop_front();
        co_await operation(*store);
    }
    m_running = false;
    Q_EMIT drained();
}
