#pragma once

// The unread-chat counters of the signed-in user and the live messages of one chat room, kept current by
// the realtime channel of the school's chat rows (so the application-wide refresh leaves them alone).

#include "models/chat_message.h"
#include "state/provider.h"

#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// One chat room of the signed-in user's school: its scope and its target (none for the school-wide chat).
struct ChatRoomKey {
    ChatScope scope = ChatScope::global;
    std::optional<QString> targetId;
    bool operator==(const ChatRoomKey&) const = default;
};
inline size_t qHash(const ChatRoomKey& key, size_t seed = 0) {
    return qHashMulti(seed, int(key.scope), key.targetId.has_value(), key.targetId.value_or(QString()));
}

namespace services::detail {
void setUpUnreadChatMap(state::Ref& ref, state::StreamSink<QMap<QString, int>> sink);
void setUpHasUnreadChats(state::Ref& ref, state::StreamSink<bool> sink);
void setUpChatRoomMessages(state::Ref& ref, const ChatRoomKey& room,
                           state::StreamSink<QList<ChatMessage>> sink);
} // namespace services::detail

// Chat key ("GLOBAL", "CLASS_<class>", "CLASS_PARENTS_<class>", "FAMILY_<child>") → the number of
// messages of the school that others sent there and whose read list lacks the user, of any age, in the
// chats the user may read; zero counts are absent. Counted by the backend, new messages added as they
// arrive (UnreadChatCounter). One empty map in demo mode and while there is no profile; the counter is
// replaced when either changes.
inline const state::StreamProvider<QMap<QString, int>> unreadChatMapProvider{
    "unreadChatMap", &services::detail::setUpUnreadChatMap};

// True while the current unread map is not empty; false while it is empty or not known yet.
inline const state::StreamProvider<bool> hasUnreadChatsProvider{"hasUnreadChats",
                                                                &services::detail::setUpHasUnreadChats};

// One room's newest page of messages of the last 30 days, oldest first, delivered whole on every change
// (see ChatMessageStream); older pages are read by the room's page (getOlderChatMessages). The stream is
// opened for the profile known when the room is first listened to, or for the first one that becomes known,
// and stays with it; nothing is delivered before. Ends when nothing listens (the room's page closed).
inline const state::StreamProviderFamily<QList<ChatMessage>, ChatRoomKey> chatRoomMessagesProvider{
    "chatRoomMessages", &services::detail::setUpChatRoomMessages, state::autoDispose};
