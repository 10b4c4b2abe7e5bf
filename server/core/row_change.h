#pragma once

// A committed row change, handed to whoever publishes changes (realtime) after the
// transaction that made it has committed, in commit order.

#include <QJsonObject>
#include <QString>
#include <functional>

namespace server {

struct RowChange {
    enum class Type { Insert, Update, Delete };
    QString table;
    Type type = Type::Insert;
    QJsonObject record;    // the new row (Insert, Update); empty for Delete
    QJsonObject oldRecord; // the whole old row (Update, Delete); publishers strip it to the key
};

using ChangeSink = std::function<void(const RowChange&)>;

} // namespace server
