#pragma once

// One row change delivered on a realtime channel ("postgres_changes"): INSERT carries
// the new row, UPDATE the new row and the old key, DELETE the old key only.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace supabase {

struct RealtimeChange {
    enum class Type { Insert, Update, Delete };

    Type type = Type::Insert;
    QString schema;
    QString table;
    QString commitTimestamp;
    QJsonObject record;            // empty for DELETE
    QJsonObject oldRecord;         // the primary key (UPDATE, DELETE)
    QList<qint64> subscriptionIds; // the bindings (by server id) the change matched

    // The payload of a "postgres_changes" frame; nothing when it names no known change type.
    static std::optional<RealtimeChange> fromPayload(const QJsonObject& payload);

    static QString typeName(Type type); // "INSERT", "UPDATE", "DELETE"
};

} // namespace supabase
