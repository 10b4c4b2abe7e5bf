/*
 * Converts Phoenix channel frames between PhoenixMessage values and JSON text. encode always
 * writes the object form, with an empty ref written as null. decode accepts either an object or a
 * five-element array and passes both to build, which checks the field types and turns null or
 * absent refs into empty strings. A frame that fails any check gives no message, never a partial
 * one.
 */
#include "supabase/phoenix_message.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace supabase {

namespace {

// The inverse of refText reading null as an empty string, so an empty ref keeps its value through
// encode and then decode.
QJsonValue refValue(const QString& ref) {
    return ref.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(ref);
}

// Refs are strings; a server that sends a number is read alike.
std::optional<QString> refText(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    if (value.isNull() || value.isUndefined()) return QString();
    // A whole number such as 7 reads as "7".
    if (value.isDouble()) return QString::number(value.toInteger());
    return std::nullopt;
}

std::optional<PhoenixMessage> build(const QJsonValue& topic, const QJsonValue& event,
                                    const QJsonValue& payload, const QJsonValue& ref,
                                    const QJsonValue& joinRef) {
    if (!topic.isString() || !event.isString()) return std::nullopt;
    // An absent or null payload is allowed; toObject then gives an empty object.
    if (!payload.isObject() && !payload.isNull() && !payload.isUndefined()) return std::nullopt;
    const std::optional<QString> refString = refText(ref);
    const std::optional<QString> joinRefString = refText(joinRef);
    // A ref of any other JSON type (bool, object, array) rejects the whole frame.
    if (!refString || !joinRefString) return std::nullopt;
    return PhoenixMessage{topic.toString(), event.toString(), payload.toObject(), *refString, *joinRefString};
}

} // namespace

QString PhoenixMessage::encode() const {
    QJsonObject frame{
        {u"topic"_s, topic}, {u"event"_s, event}, {u"payload"_s, payload}, {u"ref"_s, refValue(ref)}};
    if (!joinRef.isEmpty()) frame.insert(u"join_ref"_s, joinRef);
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

std::optional<PhoenixMessage> PhoenixMessage::decode(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    if (doc.isObject()) {
        const QJsonObject frame = doc.object();
        return build(frame.value(u"topic"_s), frame.value(u"event"_s), frame.value(u"payload"_s),
                     frame.value(u"ref"_s), frame.value(u"join_ref"_s));
    }
    // A parse without error yields an object or an array, so this is the array form. Its order is
    // join_ref, ref, topic, event, payload, hence the reversed indexes below.
    const QJsonArray frame = doc.array();
    if (frame.size() != 5) return std::nullopt;
    return build(frame.at(2), frame.at(3), frame.at(4), frame.at(1), frame.at(0));
}

} // namespace supabase
