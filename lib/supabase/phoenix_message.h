#pragma once

// One Phoenix channel frame of the realtime socket. The client writes protocol 1.0.0
// (a JSON object per text frame); it reads objects and the 2.0.0 array form
// [join_ref, ref, topic, event, payload]. An empty ref or join_ref stands for null.

#include <QJsonObject>
#include <QString>
#include <optional>

namespace supabase {

struct PhoenixMessage {
    QString topic;
    QString event;
    QJsonObject payload;
    QString ref;
    QString joinRef;

    // The 1.0.0 text frame; "join_ref" is written only when set.
    QString encode() const;
    // Nothing for text that is not a frame (no topic or event text, a payload that is not an object).
    static std::optional<PhoenixMessage> decode(const QString& text);

    friend bool operator==(const PhoenixMessage&, const PhoenixMessage&) = default;
};

} // namespace supabase
