/*
 * Converts `chat_messages` rows to ChatMessage and back, and stores each scope by its upper-case
 * text through a name table. It also builds the key under which a message's chat is counted. A new
 * message carries either a provisional "msg_" id, which toInsertJson leaves out so the backend
 * assigns the id, or a UUID made by newId, which is sent with the row.
 */
#include "models/chat_message.h"

#include "models/enum_names.h"
#include "models/iso_date_time.h"
#include "models/json_reader.h"

#include <QJsonArray>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {
// Same order as ChatScope's enumerators; each enumerator's value is its index here.
constexpr std::array<QStringView, 4> chatScopeNames{u"GLOBAL", u"CLASS", u"CLASS_PARENTS", u"FAMILY"};
} // namespace

QString storedName(ChatScope scope) {
    return models::enumName(chatScopeNames, scope);
}

ChatScope chatScopeFromStored(QStringView text) {
    // Falling back on global lets a row with an unrecognised scope still load instead of failing
    // the whole read.
    return models::enumFromName<ChatScope>(chatScopeNames, text).value_or(ChatScope::global);
}

QString chatKey(const QString& storedScope, const std::optional<QString>& targetId) {
    return targetId ? storedScope + u'_' + *targetId : storedScope;
}

QString chatKey(ChatScope scope, const std::optional<QString>& targetId) {
    return chatKey(storedName(scope), targetId);
}

ChatMessage ChatMessage::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, u"chat_messages"_s);
    ChatMessage message;
    message.id = r.requiredText(u"id"_s);
    message.schoolId = r.requiredText(u"school_id"_s);
    message.senderId = r.requiredText(u"sender_id"_s);
    message.scope = chatScopeFromStored(r.requiredText(u"scope"_s));
    message.targetId = r.optionalText(u"target_id"_s);
    message.content = r.requiredText(u"content"_s);
    message.createdAt = r.requiredDateTime(u"created_at"_s);
    // A missing read_by column reads as nobody having read the message yet.
    message.readBy = r.optionalTextList(u"read_by"_s).value_or(QStringList());
    return message;
}

QJsonObject ChatMessage::toInsertJson() const {
    QJsonObject row{
        {u"school_id"_s, schoolId},
        {u"sender_id"_s, senderId},
        {u"scope"_s, storedName(scope)},
        {u"target_id"_s, targetId ? QJsonValue(*targetId) : QJsonValue(QJsonValue::Null)},
        {u"content"_s, content},
        {u"created_at"_s, models::toIsoLocalText(createdAt)},
        {u"read_by"_s, QJsonArray::fromStringList(readBy)},
    };
    // Provisional ids stay on this side; so does an empty one, which no row may carry.
    if (!id.isEmpty() && !id.startsWith(provisionalIdPrefix)) row.insert(u"id"_s, id);
    return row;
}

QString ChatMessage::provisionalId(qint64 msecsSinceEpoch) {
    return provisionalIdPrefix + QString::number(msecsSinceEpoch);
}

QString ChatMessage::newId() {
    // WithoutBraces gives the bare hyphenated form, such as "xxxxxxxx-xxxx-…", with no surrounding
    // braces.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
