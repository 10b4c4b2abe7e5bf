#pragma once

// Display names of message senders, shared by every chat page of the process, so that each sender's
// profile is read once. An entry is written only after a successful read. The cache empties whenever a
// watched client signs a user out or in: names read under one account are never shown to the next.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace supabase {
class AuthClient;
}

class SenderNameCache : public QObject {
    Q_OBJECT

public:
    static SenderNameCache& instance();

    std::optional<QString> find(const QString& senderId) const;
    void insert(const QString& senderId, const QString& name);
    void clear();
    int size() const { return int(m_names.size()); }

    // Grows by one at every clear(); a read that started under an older generation must not write its
    // answer, as the account it was made for may be gone.
    quint64 generation() const { return m_generation; }

    // Clears on every sign-out and sign-in of `auth`. Watching the same client again changes nothing.
    void clearOnAccountChange(supabase::AuthClient& auth);

private:
    SenderNameCache() = default;

    QHash<QString, QString> m_names;
    QList<QPointer<supabase::AuthClient>> m_watched;
    quint64 m_generation = 0;
};
