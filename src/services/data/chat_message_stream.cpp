#include "services/data/chat_message_stream.h"

#include "models/iso_date_time.h"
#include "models/read_error.h"
#include "supabase/realtime_channel.h" // complete type for the stream's QPointer members
#include "supabase/realtime_stream.h"
#include "supabase/supabase_error.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString chatMessagesTable = u"chat_messages"_s;

} // namespace

namespace services {

bool keptInChatRoom(const QJsonObject& row, const QString& schoolId, ChatScope scope,
                    const std::optional<QString>& targetId, const QDateTime& cutoff) {
    const QString storedScope = storedName(scope);
    if (row.value(u"school_id"_s) != QJsonValue(schoolId)) return false;
    if (row.value(u"scope"_s) != QJsonValue(storedScope)) return false;
    const QJsonValue target = row.value(u"target_id"_s);
    if (targetId) {
        if (target != QJsonValue(*targetId)) return false;
    } else if (!target.isNull() && !target.isUndefined()) {
        return false;
    }
    const QJsonValue createdAt = row.value(u"created_at"_s);
    if (!createdAt.isString())
        throw models::ReadError(chatMessagesTable, u"created_at"_s, u"missing or not text"_s);
    // Text that does not parse is kept here and fails the reading of the row.
    const auto created = models::parseIsoDateTime(createdAt.toString());
    return !created || *created >= cutoff;
}

QList<ChatMessage> chatRoomMessages(const QJsonArray& rows, const QString& schoolId, ChatScope scope,
                                    const std::optional<QString>& targetId, const QDateTime& cutoff) {
    QList<ChatMessage> messages;
    // Read back to front: a newest-first delivery lists messages of one moment last written first.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        const QJsonObject row = rows.at(i).toObject();
        if (keptInChatRoom(row, schoolId, scope, targetId, cutoff))
            messages.append(ChatMessage::fromJson(row));
    }
    std::stable_sort(messages.begin(), messages.end(),
                     [](const ChatMessage& a, const ChatMessage& b) { return a.createdAt < b.createdAt; });
    return messages;
}

QMap<QString, int> unreadChatCounts(const QJsonArray& rows, const QString& userId) {
    QMap<QString, int> counts;
    for (const auto& value : rows)
        if (const auto key = unreadChatKey(value.toObject(), userId)) ++counts[*key];
    return counts;
}

std::optional<QString> unreadChatKey(const QJsonObject& row, const QString& userId) {
    if (row.value(u"sender_id"_s) == QJsonValue(userId)) return std::nullopt;
    const QJsonValue readBy = row.value(u"read_by"_s);
    if (!readBy.isNull() && !readBy.isUndefined() && !readBy.isArray())
        throw models::ReadError(chatMessagesTable, u"read_by"_s, u"not a list"_s);
    if (readBy.toArray().contains(QJsonValue(userId))) return std::nullopt;
    const QJsonValue scope = row.value(u"scope"_s);
    if (!scope.isString()) throw models::ReadError(chatMessagesTable, u"scope"_s, u"missing or not text"_s);
    const QJsonValue target = row.value(u"target_id"_s);
    return chatKey(scope.toString(), target.isString() ? std::optional(target.toString()) : std::nullopt);
}

QMap<QString, int> readUnreadChatCounts(const QJsonValue& groups) {
    if (!groups.isArray()) throw models::ReadError(chatMessagesTable, u"count"_s, u"not a list of counts"_s);
    QMap<QString, int> counts;
    for (const auto& value : groups.toArray()) {
        const QJsonObject group = value.toObject();
        const QJsonValue scope = group.value(u"scope"_s);
        const QJsonValue count = group.value(u"count"_s);
        if (!scope.isString())
            throw models::ReadError(chatMessagesTable, u"scope"_s, u"missing or not text"_s);
        if (!count.isDouble())
            throw models::ReadError(chatMessagesTable, u"count"_s, u"missing or not a number"_s);
        const QJsonValue target = group.value(u"target_id"_s);
        const QString key =
            chatKey(scope.toString(), target.isString() ? std::optional(target.toString()) : std::nullopt);
        if (count.toInt() > 0) counts[key] += count.toInt();
    }
    return counts;
}

} // namespace services

ChatMessageStream::ChatMessageStream(supabase::RealtimeStream* rows, QString schoolId, ChatScope scope,
                                     std::optional<QString> targetId, QDateTime cutoff, QObject* parent)
    : QObject(parent)
    , m_rows(rows)
    , m_schoolId(std::move(schoolId))
    , m_scope(scope)
    , m_targetId(std::move(targetId))
    , m_cutoff(std::move(cutoff)) {
    m_rows->setParent(this);
    connect(m_rows, &supabase::RealtimeStream::rowsChanged, this, &ChatMessageStream::deliver);
    connect(m_rows, &supabase::RealtimeStream::errorOccurred, this, [this](const supabase::Error& error) {
        std::exception_ptr typed = m_rows->lastError();
        Q_EMIT errorOccurred(typed ? typed : std::make_exception_ptr(error));
    });
    connect(m_rows, &supabase::RealtimeStream::closed, this, &ChatMessageStream::closed);
}

ChatMessageStream::~ChatMessageStream() = default;

void ChatMessageStream::deliver(const QJsonArray& rows) {
    QList<ChatMessage> messages;
    try {
        messages = services::chatRoomMessages(rows, m_schoolId, m_scope, m_targetId, m_cutoff);
    } catch (...) {
        Q_EMIT errorOccurred(std::current_exception());
        return;
    }
    m_messages = messages;
    m_hasMessages = true;
    Q_EMIT messagesChanged(m_messages);
}
