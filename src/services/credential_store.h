#pragma once

// Where secrets of the preferences live: the operating system's protected credential store in the
// application, an in-memory one in tests. Entries are named text values.

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <optional>

class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // The entry's value, or none when it is absent or the store cannot be reached.
    virtual QCoro::Task<std::optional<QString>> read(QString name) = 0;
    // Failures are logged, never thrown: callers of the preferences expect no error.
    virtual QCoro::Task<> write(QString name, QString value) = 0;
    virtual QCoro::Task<> remove(QString name) = 0;
};

// The operating system's store (qtkeychain), under the service name "pimbrook".
class KeychainCredentialStore : public CredentialStore {
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("pimbrook"))
        : m_service(std::move(service)) {}

    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<> write(QString name, QString value) override;
    QCoro::Task<> remove(QString name) override;

private:
    QString m_service;
};

// Lives as long as the process; tests look at its entries.
class MemoryCredentialStore : public CredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<> write(QString name, QString value) override;
    QCoro::Task<> remove(QString name) override;

    const QHash<QString, QString>& entries() const { return m_entries; }

private:
    QHash<QString, QString> m_entries;
};
