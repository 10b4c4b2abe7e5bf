#pragma once

// One Phoenix channel message and its two wire forms: vsn 1.0.0 sends a JSON object per
// text frame, vsn 2.0.0 a JSON array [join_ref, ref, topic, event, payload]. A socket is
// answered in the form it connected with.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace server {

enum class PhoenixVsn { V1, V2 };

struct PhoenixMessage {
    QJsonValue joinRef = QJsonValue::Null; // string (client counter) or null
    QJsonValue ref = QJsonValue::Null;
    QString topic;
    QString event;
    QJsonObject payload;
};

namespace phoenix {

// nullopt when the text is not a message of that form.
std::optional<PhoenixMessage> decode(const QByteArray& utf8, PhoenixVsn vsn);

// A server frame. vsn 1.0.0 leaves `join_ref` out, as the reference server does.
QByteArray encode(const PhoenixMessage& message, PhoenixVsn vsn);

// The same, from parts that are already JSON text, so a payload serialized once can be
// framed for many subscribers without serializing it again.
QByteArray encodeRaw(const QByteArray& joinRefJson, const QByteArray& refJson, const QByteArray& topicJson,
                     const QByteArray& eventJson, const QByteArray& payloadJson, PhoenixVsn vsn);

// A JSON value as compact text ("null", "\"abc\"", …).
QByteArray jsonText(const QJsonValue& value);

} // namespace phoenix
} // namespace server
