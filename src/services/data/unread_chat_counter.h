#pragma once

// The unread-chat counters of one user of one school, kept current without reading the school's chat
// history: the backend counts them when the live channel of the school's chats is joined (the first time
// and after each reconnect) and whenever a message is changed or deleted, and each new message that
// arrives meanwhile adds itself. Deleting the object leaves the channel.

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>

namespace supabase {
class RealtimeChannel;
class RealtimeClient;
struct RealtimeChange;
enum class ChannelStatus;
} // namespace supabase

class UnreadChatCounter : public QObject {
    Q_OBJECT

public:
    UnreadChatCounter(supabase::RealtimeClient& realtime, QString schoolId, QString userId,
                      QObject* parent = nullptr);
    ~UnreadChatCounter() override;

    // The counts last delivered (see unreadChatMapProvider); empty before the first.
    const QMap<QString, int>& counts() const { return m_counts; }

Q_SIGNALS:
    void countsChanged(const QMap<QString, int>& counts);
    // A failed count, an unreadable row, or an error of the channel; the counting goes on.
    void errorOccurred(std::exception_ptr error);

private:
    void onStatus(supabase::ChannelStatus status, const QString& message);
    void onChange(const supabase::RealtimeChange& change);
    QCoro::Task<> recount();

    QPointer<supabase::RealtimeClient> m_realtime;
    QPointer<supabase::RealtimeChannel> m_channel;
    QString m_schoolId;
    QString m_userId;
    QMap<QString, int> m_counts;
    bool m_counting = false;
    bool m_countAgain = false; // a change arrived while the backend counted
};
