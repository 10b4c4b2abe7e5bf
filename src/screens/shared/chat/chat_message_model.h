#pragma once

// The messages of one chat room, oldest first, as list rows. A new delivery is compared with the rows
// shown: messages added at the end or, an older page, at the top become inserted rows and changed ones
// changed rows, so the view keeps its place; anything else resets the list.

#include "models/chat_message.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QString>

class SenderNameResolver;

class ChatMessageModel : public QAbstractListModel {
    Q_OBJECT

public:
    // The double tick of one's own messages: none on other people's messages, faint while nobody has
    // read it, light blue once the read-by list holds anyone.
    enum class ReadMark { none, unread, read };
    Q_ENUM(ReadMark)

    enum Role {
        MessageIdRole = Qt::UserRole + 1,
        SenderIdRole,
        IsOwnRole,
        SenderNameRole, // the sender line of other people's messages; invalid on one's own
        TimeTextRole,
        ReadMarkRole,
    };

    explicit ChatMessageModel(SenderNameResolver* senderNames, QObject* parent = nullptr);

    void setMessages(const QList<ChatMessage>& messages);
    const QList<ChatMessage>& messages() const { return m_messages; }

    // The signed-in user's id; a message is one's own when its sender id equals it.
    void setOwnUserId(const QString& userId);
    QString ownUserId() const { return m_ownUserId; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The creation time in local time as "HH:mm"; never a date, also for older days.
    static QString timeText(const QDateTime& createdAt);
    static ReadMark readMark(const ChatMessage& message, bool own);

private:
    void senderNameChanged(const QString& senderId);

    SenderNameResolver* m_senderNames;
    QList<ChatMessage> m_messages;
    QString m_ownUserId;
};
