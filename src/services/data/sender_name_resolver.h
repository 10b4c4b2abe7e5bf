#pragma once

// The sender names of one chat page. A name is asked for when its message is painted, so only senders
// that scroll into view are read. The process-wide cache answers at once; otherwise the page reads the
// profile once per sender (further requests wait for that read) and shows "..." meanwhile, then the
// name, or "Mittente" when the read fails. A failure is remembered by this page only, so a later page
// reads again. A reply that arrives after the page has gone changes nothing and stores nothing.

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>

namespace supabase {
class SupabaseClient;
}

class SenderNameResolver : public QObject {
    Q_OBJECT

public:
    static inline const QString pendingText = QStringLiteral("...");
    static inline const QString failedText = QStringLiteral("Mittente");

    // Without a client every read fails.
    explicit SenderNameResolver(std::shared_ptr<supabase::SupabaseClient> client, QObject* parent = nullptr);

    // What the sender line shows now.
    QString text(const QString& senderId) const;
    // Starts the read of the sender's name unless it is known, failed on this page, or under way.
    void request(const QString& senderId);
    bool isReading(const QString& senderId) const { return m_reading.contains(senderId); }

Q_SIGNALS:
    void nameChanged(const QString& senderId);

private:
    QCoro::Task<> read(QString senderId);

    std::shared_ptr<supabase::SupabaseClient> m_client;
    QHash<QString, QString> m_shown; // names read and failures seen by this page
    QSet<QString> m_reading;
};
