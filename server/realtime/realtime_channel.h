#pragma once

// A joined channel of one socket: its topic, join ref, the token it holds (with the access
// context kept for its caller) and its postgres_changes bindings.

#include "access/kept_access.h"
#include "realtime/change_filter.h"
#include "realtime/channel_token.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace server {

struct RealtimeBinding {
    qint64 id = 0;
    QString event; // INSERT, UPDATE, DELETE or *
    QString table;
    std::optional<ChangeFilter> filter;

    bool wants(const QString& table, const QString& typeName, const QJsonObject& row) const {
        return this->table == table && (event == QLatin1String("*") || event == typeName) &&
               (!filter || filter->matches(row));
    }
};

struct RealtimeChannel {
    QString topic;        // "realtime:<name>"
    QByteArray topicJson; // the topic as JSON text, framed into every push
    QJsonValue joinRef;
    QByteArray joinRefJson;
    ChannelToken token;
    KeptAccess access;               // the token's caller's context, cleared whenever the token changes
    QList<RealtimeBinding> bindings; // only bindings that were accepted

    QString name() const { return topic.mid(9); } // without "realtime:"
};

} // namespace server
