/*
 * Converts between Phoenix channel messages and their two JSON wire forms. decode parses the text,
 * reads the array or object layout according to vsn, checks each field's JSON type and maps an
 * absent ref or join ref to null. encode turns each field into JSON text with jsonText and passes
 * the pieces to encodeRaw, which joins them without parsing them again. Callers that already hold
 * a part as JSON text, such as a shared payload, call encodeRaw directly.
 */
#include "realtime/phoenix_message.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace server::phoenix {

namespace {

// Refs may be strings, numbers, null or absent; a boolean, array or object ref makes the message
// invalid.
bool isRef(const QJsonValue& value) {
    return value.isString() || value.isNull() || value.isUndefined() || value.isDouble();
}

QJsonValue normalisedRef(const QJsonValue& value) {
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

} // namespace

QByteArray jsonText(const QJsonValue& value) {
    if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isUndefined()) return QByteArrayLiteral("null");
    // Scalars have no document of their own: wrap in an array and strip the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

std::optional<PhoenixMessage> decode(const QByteArray& utf8, PhoenixVsn vsn) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(utf8, &error);
    // Any parse error, trailing bytes included, rejects the whole frame.
    if (error.error != QJsonParseError::NoError) return std::nullopt;

    PhoenixMessage message;
    QJsonValue topic;
    QJsonValue event;
    QJsonValue payload;
    if (vsn == PhoenixVsn::V2) {
        if (!doc.isArray()) return std::nullopt;
        const QJsonArray array = doc.array();
        if (array.size() != 5) return std::nullopt;
        message.joinRef = array.at(0);
        message.ref = array.at(1);
        topic = array.at(2);
        event = array.at(3);
        payload = array.at(4);
    } else {
        if (!doc.isObject()) return std::nullopt;
        const QJsonObject object = doc.object();
        message.joinRef = object.value(u"join_ref"_s);
        message.ref = object.value(u"ref"_s);
        topic = object.value(u"topic"_s);
        event = object.value(u"event"_s);
        payload = object.value(u"payload"_s);
    }
    if (!topic.isString() || !event.isString() || !isRef(message.joinRef) || !isRef(message.ref))
        return std::nullopt;
    // A missing or null payload becomes an empty object through toObject; any other non-object
    // type rejects the message.
    if (!payload.isObject() && !payload.isUndefined() && !payload.isNull()) return std::nullopt;
    message.joinRef = normalisedRef(message.joinRef);
    message.ref = normalisedRef(message.ref);
    message.topic = topic.toString();
    message.event = event.toString();
    message.payload = payload.toObject();
    return message;
}

QByteArray encodeRaw(const QByteArray& joinRefJson, const QByteArray& refJson, const QByteArray& topicJson,
                     const QByteArray& eventJson, const QByteArray& payloadJson, PhoenixVsn vsn) {
    QByteArray out;
    // The extra 64 bytes leave room for the delimiters, the V1 key names and the refs.
    out.reserve(payloadJson.size() + topicJson.size() + eventJson.size() + 64);
    if (vsn == PhoenixVsn::V2) {
        out += '[';
        out += joinRefJson;
        out += ',';
        out += refJson;
        out += ',';
        out += topicJson;
        out += ',';
        out += eventJson;
        out += ',';
        out += payloadJson;
        out += ']';
        return out;
    }
    // V1 writes no join_ref key, whatever joinRefJson holds.
    out += "{\"topic\":";
    out += topicJson;
    out += ",\"event\":";
    out += eventJson;
    out += ",\"payload\":";
    out += payloadJson;
    out += ",\"ref\":";
    out += refJson;
    out += '}';
    return out;
}

QByteArray encode(const PhoenixMessage& message, PhoenixVsn vsn) {
    // Each part is serialized here, the payload included, on every call.
    return encodeRaw(jsonText(message.joinRef), jsonText(message.ref), jsonText(message.topic),
                     jsonText(message.event), jsonText(message.payload), vsn);
}

} // namespace server::phoenix
