#pragma once

// Helpers shared by the record tests: rows written as JSON text, and a fixed local zone that is not
// UTC so that offset conversions and "local" writers are actually exercised.

#include "models/read_error.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <ctime>

namespace modeltest {

inline QJsonObject row(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("bad test row: %s", json.constData());
    return document.object();
}

inline QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Rome is UTC+1 in winter and UTC+2 in summer.
inline void useRomeTime() {
    qputenv("TZ", "Europe/Rome");
    tzset();
}

inline QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Runs `read` and checks it throws models::ReadError naming `column`.
template <typename Read> bool failsOnColumn(Read&& read, const QString& column) {
    try {
        read();
    } catch (const models::ReadError& e) {
        if (e.column() == column) return true;
        qWarning("ReadError named %s, expected %s", qPrintable(e.column()), qPrintable(column));
        return false;
    }
    qWarning("the row was read");
    return false;
}

} // namespace modeltest
