#pragma once

#include "models/event_type.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

// One photo or video attached to a diary event, stored as {"url", "media_type", "created_at"}.
struct MediaAsset {
    static inline const QString photo = QStringLiteral("photo");
    static inline const QString video = QStringLiteral("video");

    QString url;
    QString mediaType; // "photo" or "video"
    QDateTime createdAt;

    // All three keys are required.
    static MediaAsset fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    bool operator==(const MediaAsset&) const = default;
};

// One diary entry: a `daily_events` row. Written once; only attachments are added later.
struct DailyEvent {
    QString id;
    QDateTime date;
    EventType type = EventType::presence;
    QString title;
    QString description;
    std::optional<QString> childId;
    QString authorId;
    std::optional<int> rating;
    std::optional<QString> imageUrl;
    std::optional<QString> mediaType;
    QList<MediaAsset> mediaAssets;

    // Throws models::ReadError on a missing or mistyped required column or a type that names no
    // enumerator. Rows from before attachment lists carry one attachment in `image_url`.
    static DailyEvent fromJson(const QJsonObject& row);

    // The row as written, without the school (absent optional fields are null).
    QJsonObject toJson() const;
    // The row as inserted: toJson() plus `school_id`.
    QJsonObject toInsertJson(const QString& schoolId) const;

    bool operator==(const DailyEvent&) const = default;
};

Q_DECLARE_METATYPE(MediaAsset)
Q_DECLARE_METATYPE(DailyEvent)
