#pragma once

// The unread-chat counters of the signed-in user, kept current by the realtime stream of the school's
// chat rows (so the application-wide refresh leaves them alone).

#include "state/provider.h"

#include <QMap>
#include <QString>

namespace services::detail {
void setUpUnreadChatMap(state::Ref& ref, state::StreamSink<QMap<QString, int>> sink);
void setUpHasUnreadChats(state::Ref& ref, state::StreamSink<bool> sink);
} // namespace services::detail

// Chat key ("GLOBAL", "CLASS_<class>", "CLASS_PARENTS_<class>", "FAMILY_<child>") → the number of
// messages of the school that others sent there and whose read list lacks the user, of any age; zero
// counts are absent. One empty map in demo mode and while there is no profile; the stream is replaced
// when either changes.
inline const state::StreamProvider<QMap<QString, int>> unreadChatMapProvider{
    "unreadChatMap", &services::detail::setUpUnreadChatMap};

// True while the current unread map is not empty; false while it is empty or not known yet.
inline const state::StreamProvider<bool> hasUnreadChatsProvider{"hasUnreadChats",
                                                                &services::detail::setUpHasUnreadChats};
