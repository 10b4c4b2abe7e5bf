#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>

// The kind of chat. Stored in upper case: "GLOBAL", "CLASS", "CLASS_PARENTS", "FAMILY".
enum class ChatScope { global, classGroup, classParents, family };

inline constexpr std::array<ChatScope, 4> allChatScopes{ChatScope::global, ChatScope::classGroup,
                                                        ChatScope::classParents, ChatScope::family};

QString storedName(ChatScope scope);
// Compares exactly with the four stored texts; any other text reads as `global`.
ChatScope chatScopeFromStored(QStringView text);

// The key of a chat in the unread counters: the stored scope text, then "_" and the target id when
// there is one ("GLOBAL", "CLASS_c1", "FAMILY_k7"). Takes the stored text as it is, so a message with an
// unknown scope is counted under its own text.
QString chatKey(const QString& storedScope, const std::optional<QString>& targetId);
QString chatKey(ChatScope scope, const std::optional<QString>& targetId);

// One message of a chat: a `chat_messages` row.
struct ChatMessage {
    static inline const QString provisionalIdPrefix = QStringLiteral("msg_");

    QString id;
    QString schoolId;
    QString senderId;
    ChatScope scope = ChatScope::global;
    std::optional<QString> targetId; // class id, child id, or none for the school-wide chat
    QString content;
    QDateTime createdAt;
    QStringList readBy;

    static ChatMessage fromJson(const QJsonObject& row);
    // The row of a new message; the id is left to the backend while it is a provisional one.
    QJsonObject toInsertJson() const;

    // "msg_" followed by the time in milliseconds since the epoch; never stored.
    static QString provisionalId(qint64 msecsSinceEpoch);
    // An id of this side that the row is stored under: a message sent twice under it is stored once.
    static QString newId();

    QString chatKey() const { return ::chatKey(scope, targetId); }

    bool operator==(const ChatMessage&) const = default;
};

Q_DECLARE_METATYPE(ChatScope)
Q_DECLARE_METATYPE(ChatMessage)
