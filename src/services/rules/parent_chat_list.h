#pragma once

// The chats a parent's hub lists: the school-wide chat, then for each child its class board and class
// parents' chat (only while the child has a class) and the family's private chat, each with its unread
// state read from the unread counters.

#include "models/chat_message.h"
#include "models/child_profile.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace parentChats {

struct ChatEntry {
    ChatScope scope = ChatScope::global;
    std::optional<QString> targetId;
    QString title;     // the card's title
    QString subtitle;  // the card's grey line
    QString roomTitle; // the title of the room it opens
    bool readOnly = false;
    bool unread = false;
    bool operator==(const ChatEntry&) const = default;
};

struct ChildChats {
    QString childId;
    QString heading; // "CHAT DI <NOME>"
    QList<ChatEntry> chats;
    bool operator==(const ChildChats&) const = default;
};

// True when `counts` holds more than 0 under the chat's key; a missing key counts 0.
bool hasUnread(const QMap<QString, int>& counts, ChatScope scope, const std::optional<QString>& targetId);

// The school-wide chat, read-only for parents.
ChatEntry schoolChat(const QMap<QString, int>& counts);

// One block per child, in the children's order.
QList<ChildChats> childChats(const QList<ChildProfile>& children, const QMap<QString, int>& counts);

} // namespace parentChats
