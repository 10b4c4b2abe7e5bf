#pragma once

// A diary row (daily_events) as the server stores it, for seeding a test's school.

#include "models/iso_date_time.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace testsupport {

// What the tests' rows differ in; the defaults are what most rows have.
struct DiaryRowOptions {
    QString description;
    QString author = QStringLiteral("edu");
    // Attachments by kind ("photo", "video"), each with a made-up address and the row's time.
    QStringList mediaKinds;
    // Attachments written out, added after those made from `mediaKinds`.
    QJsonArray media;
};

inline QJsonObject diaryRow(const QString& id, const QString& school, const QString& child,
                            const QDateTime& at, const QString& type, const QString& title,
                            const DiaryRowOptions& options = {}) {
    const QString when = models::toIsoLocalText(at);
    QJsonObject row{{QStringLiteral("id"), id},
                    {QStringLiteral("school_id"), school},
                    {QStringLiteral("child_id"), child},
                    {QStringLiteral("date"), when},
                    {QStringLiteral("type"), type},
                    {QStringLiteral("title"), title},
                    {QStringLiteral("description"), options.description},
                    {QStringLiteral("author_id"), options.author}};
    QJsonArray assets;
    for (const QString& kind : options.mediaKinds)
        assets.append(QJsonObject{
            {QStringLiteral("url"), QStringLiteral("https://example.org/") + kind + QStringLiteral(".bin")},
            {QStringLiteral("media_type"), kind},
            {QStringLiteral("created_at"), when}});
    for (const QJsonValue& asset : options.media)
        assets.append(asset);
    if (!assets.isEmpty()) row.insert(QStringLiteral("media_assets"), assets);
    return row;
}

} // namespace testsupport
