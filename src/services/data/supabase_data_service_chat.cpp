// Chat messages: sending, and one chat's live list.

#include "services/data/chat_message_stream.h"
#include "services/data/supabase_data_service.h"
#include "supabase/realtime_client.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"

using namespace Qt::StringLiterals;

namespace {
constexpr qint64 chatWindowSecs = 30LL * 24 * 60 * 60;
} // namespace

QCoro::Task<> SupabaseDataService::sendChatMessage(ChatMessage message) const {
    supabase::SupabaseClient& client = *m_client;
    co_await client.from(u"chat_messages"_s).insert(message.toInsertJson()).execute();
}

ChatMessageStream* SupabaseDataService::streamChatMessages(QString schoolId, ChatScope scope,
                                                           std::optional<QString> targetId,
                                                           QObject* parent) const {
    const QDateTime cutoff = Clock::now().addSecs(-chatWindowSecs);
    // Narrowed to the school on the backend; scope, target and age are checked here on every delivery.
    supabase::RealtimeStream* rows =
        m_client->realtime().stream(u"chat_messages"_s, QStringList{u"id"_s}, u"school_id"_s, schoolId);
    return new ChatMessageStream(rows, schoolId, scope, std::move(targetId), cutoff, parent);
}
