/*
 * Reads and writes `daily_events` rows together with their attachment lists. DailyEvent::fromJson
 * checks each required column through a JsonReader and reads attachments element by element
 * through MediaAsset::fromJson. For rows without a list, it builds a single attachment from
 * image_url. toJson writes every field back, and toInsertJson adds the school on top of it.
 */
#include "models/daily_event.h"

#include "models/iso_date_time.h"
#include "models/json_reader.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

MediaAsset MediaAsset::fromJson(const QJsonObject& object) {
    const models::JsonReader r(object, u"daily_events.media_assets"_s);
    return MediaAsset{r.requiredText(u"url"_s), r.requiredText(u"media_type"_s),
                      r.requiredDateTime(u"created_at"_s)};
}

QJsonObject MediaAsset::toJson() const {
    return QJsonObject{
        {u"url"_s, url},
        {u"media_type"_s, mediaType},
        {u"created_at"_s, models::toIsoLocalText(createdAt)},
    };
}

DailyEvent DailyEvent::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, u"daily_events"_s);
    DailyEvent event;
    event.id = r.requiredText(u"id"_s);
    event.date = r.requiredDateTime(u"date"_s);
    const QString typeName = r.requiredText(u"type"_s);
    const auto type = eventTypeFromName(typeName);
    if (!type) r.fail(u"type"_s, u"unknown event type: "_s + typeName);
    event.type = *type;
    event.title = r.requiredText(u"title"_s);
    event.description = r.requiredText(u"description"_s);
    event.childId = r.optionalText(u"child_id"_s, u"childId"_s);
    event.authorId = r.requiredText(u"author_id"_s, u"authorId"_s);
    // The reader's result is narrowed to int with static_cast; when it yields nothing, the rating
    // stays empty.
    if (const auto rating = r.optionalInt(u"rating"_s)) event.rating = static_cast<int>(*rating);
    event.imageUrl = r.optionalText(u"image_url"_s, u"imageUrl"_s);
    event.mediaType = r.optionalText(u"media_type"_s, u"mediaType"_s);

    if (const auto assets = r.optionalArray(u"media_assets"_s)) {
        for (const QJsonValue& asset : *assets) {
            // One element that is not an object rejects the whole row rather than being skipped.
            if (!asset.isObject()) r.fail(u"media_assets"_s, u"element not an object"_s);
            event.mediaAssets.append(MediaAsset::fromJson(asset.toObject()));
        }
    } else if (event.imageUrl) {
        event.mediaAssets.append(
            MediaAsset{*event.imageUrl, event.mediaType.value_or(MediaAsset::photo), event.date});
    }
    return event;
}

QJsonObject DailyEvent::toJson() const {
    QJsonArray assets;
    for (const MediaAsset& asset : mediaAssets)
        assets.append(asset.toJson());
    return QJsonObject{
        {u"id"_s, id},
        {u"date"_s, models::toIsoLocalText(date)},
        {u"type"_s, storedName(type)},
        {u"title"_s, title},
        {u"description"_s, description},
        {u"child_id"_s, models::textOrNull(childId)},
        {u"author_id"_s, authorId},
        {u"rating"_s, rating ? QJsonValue(*rating) : QJsonValue(QJsonValue::Null)},
        {u"image_url"_s, models::textOrNull(imageUrl)},
        {u"media_type"_s, models::textOrNull(mediaType)},
        {u"media_assets"_s, assets},
    };
}

QJsonObject DailyEvent::toInsertJson(const QString& schoolId) const {
    QJsonObject row = toJson();
    // The school is added after toJson, so toJson itself never carries it.
    row.insert(u"school_id"_s, schoolId);
    return row;
}
