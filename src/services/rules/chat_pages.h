#pragma once

// A chat room holds its newest page live and older pages read on demand; these put the two together.

#include "models/chat_message.h"

#include <QList>

namespace chatPages {

// The room's list (oldest first) after a delivery of its newest page (oldest first): what was held from
// before the page's oldest moment stays (older pages, and messages that left the page as newer ones
// came), the page stands for the rest. An empty page empties the room.
QList<ChatMessage> withNewestPage(const QList<ChatMessage>& held, const QList<ChatMessage>& page);

// The room's list with an older page (oldest first) put before it; messages held already are not doubled.
QList<ChatMessage> withOlderPage(const QList<ChatMessage>& held, const QList<ChatMessage>& older);

} // namespace chatPages
