// Chat messages: sending, one chat's live newest page and its older pages, and the unread counters.

#include "models/read_error.h"
#include "services/data/chat_message_stream.h"
#include "services/data/row_reading.h"
#include "services/data/supabase_data_service.h"
#include "supabase/query_builder.h"
#include "supabase/realtime_client.h"
#include "supabase/realtime_stream.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The backend reads a time with a zone as that moment; a millisecond text in UTC says it exactly.
QString momentText(const QDateTime& moment) {
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

// One chat of the school: its scope and target on the backend.
void narrowToChat(supabase::QueryBuilder& query, ChatScope scope, const std::optional<QString>& targetId) {
    query.eq(u"scope"_s, storedName(scope));
    if (targetId)
        query.eq(u"target_id"_s, *targetId);
    else
        query.is(u"target_id"_s, QVariant());
}

} // namespace

QCoro::Task<> SupabaseDataService::sendChatMessage(ChatMessage message) const {
    supabase::SupabaseClient& client = *m_client;
    // A message sent again under its own id (its first send given up on, yet stored) is stored once.
    co_await client.from(u"chat_messages"_s).insertIgnoringDuplicates(message.toInsertJson()).execute();
}

ChatMessageStream* SupabaseDataService::streamChatMessages(QString schoolId, ChatScope scope,
                                                           std::optional<QString> targetId,
                                                           QObject* parent) const {
    const QDateTime cutoff = chatWindowStart(Clock::now());
    supabase::StreamSpec spec;
    spec.table = u"chat_messages"_s;
    spec.primaryKey = QStringList{u"id"_s};
    spec.eqColumn = u"school_id"_s;
    spec.eqValue = schoolId;
    // The newest page on the backend; changes of the school's chats arrive and are checked here.
    spec.order = supabase::StreamOrder{u"created_at"_s, false};
    spec.limit = chatPageSize;
    spec.narrow = [scope, targetId, cutoff](supabase::QueryBuilder& query) {
        narrowToChat(query, scope, targetId);
        query.gte(u"created_at"_s, momentText(cutoff));
    };
    spec.keeps = [schoolId, scope, targetId, cutoff](const QJsonObject& row) {
        try {
            return services::keptInChatRoom(row, schoolId, scope, targetId, cutoff);
        } catch (const models::ReadError&) {
            return true; // kept, so that reading the delivery reports it
        }
    };
    auto* rows = new supabase::RealtimeStream(m_client->realtime(), std::move(spec));
    return new ChatMessageStream(rows, schoolId, scope, std::move(targetId), cutoff, parent);
}

QCoro::Task<QList<ChatMessage>> SupabaseDataService::getOlderChatMessages(QString schoolId, ChatScope scope,
                                                                          std::optional<QString> targetId,
                                                                          QDateTime cutoff, int held) const {
    supabase::SupabaseClient& client = *m_client;
    auto query = client.from(u"chat_messages"_s).select().eq(u"school_id"_s, schoolId);
    narrowToChat(query, scope, targetId);
    query.gte(u"created_at"_s, momentText(cutoff));
    // Counted from the newest rather than from a moment: messages of one moment are never skipped.
    query.order(u"created_at"_s, false).offset(held).limit(chatPageSize);
    const QJsonValue rows = co_await query.execute();
    QList<ChatMessage> page = services::readRows(rows, &ChatMessage::fromJson);
    std::reverse(page.begin(), page.end());
    co_return page;
}

QCoro::Task<QMap<QString, int>> SupabaseDataService::getUnreadChatCounts(QString schoolId) const {
    supabase::SupabaseClient& client = *m_client;
    QJsonObject arguments;
    arguments.insert(u"p_school_id"_s, schoolId);
    const QJsonValue groups = co_await client.rpc(u"chat_unread_counts"_s, arguments);
    co_return services::readUnreadChatCounts(groups);
}
