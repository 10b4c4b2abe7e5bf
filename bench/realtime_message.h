#pragma once

// How realtime_bench's receivers read a delivery: the whole message parsed as JSON, its event and the
// id of the row it carries. The websocket subscribers and the LISTEN/NOTIFY anchor's listeners read
// theirs with this one function, and both are sent the same message (see notify_anchor.h), so that
// the two pay the same parse work.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

struct RealtimeMessage {
    QString event;
    QString status;   // a system message's
    QByteArray rowId; // a postgres_changes message's record id
};

inline RealtimeMessage readRealtimeMessage(const QByteArray& utf8) {
    const QJsonObject message = QJsonDocument::fromJson(utf8).object();
    const QJsonObject payload = message.value(QLatin1String("payload")).toObject();
    RealtimeMessage read;
    read.event = message.value(QLatin1String("event")).toString();
    read.status = payload.value(QLatin1String("status")).toString();
    read.rowId = payload.value(QLatin1String("data"))
                     .toObject()
                     .value(QLatin1String("record"))
                     .toObject()
                     .value(QLatin1String("id"))
                     .toString()
                     .toUtf8();
    return read;
}
