#pragma once

// The live message list of one chat (its newest page), and the in-memory rules that check the school's
// chat rows for a chat room and for the unread counters. The backend narrows the room's select to its
// chat and window; the changes of the school's chats that arrive are checked here.

#include "models/chat_message.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <exception>
#include <optional>

namespace supabase {
class Error;
class RealtimeStream;
} // namespace supabase

namespace services {

// The rows of one chat (school, scope, target; no target matches only rows without one) created at or
// after `cutoff`, read and sorted oldest first; `rows` come newest first, so messages of one moment
// end up in the reverse of their delivery order. A row without `created_at` text, or one that cannot be
// read, throws models::ReadError; a `created_at` that does not parse passes the cut-off and then fails
// the reading.
// Whether one row belongs to that chat and window (the same rule, for a row that arrives live).
bool keptInChatRoom(const QJsonObject& row, const QString& schoolId, ChatScope scope,
                    const std::optional<QString>& targetId, const QDateTime& cutoff);
QList<ChatMessage> chatRoomMessages(const QJsonArray& rows, const QString& schoolId, ChatScope scope,
                                    const std::optional<QString>& targetId, const QDateTime& cutoff);

// Per chat key, the rows that someone other than `userId` sent and whose `read_by` lacks `userId`, of
// any age. The key uses the stored scope text as it is, so an unknown scope is counted under its own
// text. Zero counts are absent. A `scope` that is not text or a `read_by` that is not a list throws
// models::ReadError.
QMap<QString, int> unreadChatCounts(const QJsonArray& rows, const QString& userId);
// The chat key one row counts under for `userId` by the rule above; none when it does not count.
std::optional<QString> unreadChatKey(const QJsonObject& row, const QString& userId);

// The backend's counts ([{scope, target_id, count}]) as the map above; a group that cannot be read
// throws models::ReadError.
QMap<QString, int> readUnreadChatCounts(const QJsonValue& groups);

} // namespace services

// One chat room's newest page of messages of the last 30 days, oldest first, delivered whole on every
// change of the room. The cut-off is fixed when the stream is made and never moves, so messages that
// age past it while the room is open stay listed. Deleting the object ends the subscription.
class ChatMessageStream : public QObject {
    Q_OBJECT

public:
    // Takes ownership of `rows`, the realtime stream of the school's `chat_messages` rows.
    ChatMessageStream(supabase::RealtimeStream* rows, QString schoolId, ChatScope scope,
                      std::optional<QString> targetId, QDateTime cutoff, QObject* parent = nullptr);
    ~ChatMessageStream() override;

    const QDateTime& cutoff() const { return m_cutoff; }
    // The list last delivered; empty before the first.
    const QList<ChatMessage>& messages() const { return m_messages; }
    bool hasMessages() const { return m_hasMessages; }

Q_SIGNALS:
    void messagesChanged(const QList<ChatMessage>& messages);
    // A delivery that could not be read, or an error of the realtime stream; the next delivery
    // starts afresh. The error keeps its own type, which the error messages tell apart.
    void errorOccurred(std::exception_ptr error);
    // The realtime stream ended by itself; nothing more is delivered.
    void closed();

private:
    void deliver(const QJsonArray& rows);

    supabase::RealtimeStream* m_rows;
    QString m_schoolId;
    ChatScope m_scope;
    std::optional<QString> m_targetId;
    QDateTime m_cutoff;
    QList<ChatMessage> m_messages;
    bool m_hasMessages = false;
};
