/*
 * Converts an announcement between a backend row and the application's struct: fromJson reads
 * through a JsonReader tagged with the table name, toInsertJson builds the row to insert, and
 * toJson builds a camel-case map.
 */
#include "models/announcement.h"

#include "models/iso_date_time.h"
#include "models/json_reader.h"

using namespace Qt::StringLiterals;

Announcement Announcement::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, u"announcements"_s);
    Announcement a;
    a.id = r.requiredText(u"id"_s);
    a.title = r.requiredText(u"title"_s);
    a.content = r.requiredText(u"content"_s);
    a.date = r.requiredDateTime(u"date"_s);
    if (const auto joined = r.joinedFullName(u"profiles"_s))
        a.author = *joined;
    else
        a.author = r.optionalText(u"author_id"_s, u"author"_s).value_or(unknownAuthor);
    // A missing flag reads as not important.
    a.isImportant = r.flag(u"is_important"_s, false);
    a.targetAudience = targetAudienceFromRow(r);
    a.targetClassId = r.optionalText(u"target_class_id"_s);
    a.attachmentUrl = r.optionalText(u"attachment_url"_s);
    return a;
}

// Here `author` must hold the profile id, not a display name; optional fields that are absent are
// written as JSON null.
QJsonObject Announcement::toInsertJson(const QString& schoolId) const {
    return QJsonObject{
        {u"id"_s, id},
        {u"school_id"_s, schoolId},
        {u"author_id"_s, author},
        {u"title"_s, title},
        {u"content"_s, content},
        {u"date"_s, models::toIsoLocalText(date)},
        {u"is_important"_s, isImportant},
        {u"target_audience"_s, storedName(targetAudience)},
        {u"target_class_id"_s, models::textOrNull(targetClassId)},
        {u"attachment_url"_s, models::textOrNull(attachmentUrl)},
    };
}

// Leaves out the school and the attachment, which only toInsertJson writes.
QJsonObject Announcement::toJson() const {
    return QJsonObject{
        {u"id"_s, id},
        {u"title"_s, title},
        {u"content"_s, content},
        {u"date"_s, models::toIsoLocalText(date)},
        {u"author"_s, author},
        {u"isImportant"_s, isImportant},
        {u"targetAudience"_s, storedName(targetAudience)},
        {u"targetClassId"_s, models::textOrNull(targetClassId)},
    };
}
