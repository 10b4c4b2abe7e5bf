/*
 * Setup functions for the chat stream providers: each pushes values into a StreamSink instead of
 * returning them. The unread map creates an UnreadChatCounter on the realtime client and forwards
 * its counts and errors into the sink. The room stream forwards a ChatMessageStream the same way.
 * The boolean stream derives from the unread map. Objects are parented to sink.scope(), which ties
 * their lifetime to the current setup.
 */
#include "services/providers/chat_providers.h"

#include "services/data/chat_message_stream.h"
#include "services/data/unread_chat_counter.h"
#include "services/providers/providers.h"
#include "supabase/realtime_channel.h" // complete type for the stream's QPointer members
#include "supabase/realtime_client.h"
#include "supabase/realtime_stream.h"
#include "supabase/supabase_error.h"

using namespace Qt::StringLiterals;

namespace services::detail {

void setUpUnreadChatMap(state::Ref& ref, state::StreamSink<QMap<QString, int>> sink) {
    // Watched, so any change of demo mode or of the profile runs this setup again.
    if (ref.watch(isDemoModeProvider)) {
        sink.add({});
        return;
    }
    const auto profileState = ref.watch(currentUserProfileProvider);
    const std::optional<AppUser>* profile = profileState.valueOrNull();
    if (!profile || !*profile) {
        sink.add({});
        return;
    }
    const QString userId = (*profile)->id;
    supabase::SupabaseClient& client = ref.watch(supabaseDataServiceProvider).client();
    // Parented to the sink's scope: replaced (and its channel left) when this setup runs again.
    auto* counter =
        new UnreadChatCounter(client.realtime(), (*profile)->schoolId, (*profile)->id, sink.scope());
    sink.connect(counter, &UnreadChatCounter::countsChanged);
    // The lambda holds its own copy of the sink, and the connection's context is the sink's scope,
    // so the connection ends with this setup.
    QObject::connect(counter, &UnreadChatCounter::errorOccurred, sink.scope(),
                     [sink](std::exception_ptr error) { sink.addError(std::move(error)); });
}

void setUpChatRoomMessages(state::Ref& ref, const ChatRoomKey& room,
                           state::StreamSink<QList<ChatMessage>> sink) {
    // ref.read leaves no dependency, so a later profile change does not reopen the stream.
    const auto profileState = ref.read(currentUserProfileProvider);
    const std::optional<AppUser>* profile = profileState.valueOrNull();
    if (!profile || !*profile) {
        // Nobody signed in yet: set up again once someone is, and from then on stay with that school.
        ref.watch(currentUserProfileProvider);
        return;
    }
    const SupabaseDataService service = ref.read(supabaseDataServiceProvider);
    ChatMessageStream* stream =
        service.streamChatMessages((*profile)->schoolId, room.scope, room.targetId, sink.scope());
    sink.connect(stream, &ChatMessageStream::messagesChanged);
    // Errors reach listeners through the sink the same way the unread counter's do.
    QObject::connect(stream, &ChatMessageStream::errorOccurred, sink.scope(),
                     [sink](std::exception_ptr error) { sink.addError(std::move(error)); });
}

void setUpHasUnreadChats(state::Ref& ref, state::StreamSink<bool> sink) {
    // Watching the unread map makes this value follow every delivery of it.
    const auto counts = ref.watch(unreadChatMapProvider);
    const QMap<QString, int>* map = counts.valueOrNull();
    sink.add(map && !map->isEmpty());
}

} // namespace services::detail
