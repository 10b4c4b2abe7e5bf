#pragma once

// Runs the credential store's writes one after the other in the order they were asked for, so a save
// followed by a removal never ends with the value stored. Used by LocalStorageService.

#include "services/platform/credential_store.h"

#include <QCoroTask>
#include <QObject>
#include <deque>
#include <functional>
#include <memory>

class CredentialWriter : public QObject {
    Q_OBJECT

public:
    using Operation = std::function<QCoro::Task<>(CredentialStore&)>;

    explicit CredentialWriter(std::shared_ptr<CredentialStore> store)
        : m_store(std::move(store)) {}

    void enqueue(Operation operation);
    bool idle() const { return !m_running; }
    // Completes once every operation asked for so far has run.
    QCoro::Task<> waitUntilIdle();

Q_SIGNALS:
    void drained();

private:
    QCoro::Task<> drain();

    std::shared_ptr<CredentialStore> m_store;
    std::deque<Operation> m_queue;
    bool m_running = false;
};
