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

    // False once the store has failed to answer (no credential service on this desktop): nothing kept
    // through it will be there at the next start.
    bool isReachable() const { return m_reachable; }

    // The entry's value, or none when it is absent or the store cannot be reached.
    virtual QCoro::Task<std::optional<QString>> read(QString name) = 0;
    // Failures are logged, never thrown: callers of the preferences expect no error.
    virtual QCoro::Task<> write(QString name, QString value) = 0;
    virtual QCoro::Task<> remove(QString name) = 0;

protected:
    // Records a failure to answer. Only the first of a run is logged, as a notice: the application works
    // on without the store, it just cannot remember a sign-in, and a line per attempt reads as an error.
    void markUnreachable(const QString& detail = {});

private:
    bool m_reachable = true;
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
    // Behaves as a desktop without a credential service: keeps nothing and reports itself unreachable
    // at its next use.
    void setUnavailable() { m_unavailable = true; }

private:
    bool m_unavailable = false;
    QHash<QString, QString> m_entries;
};
