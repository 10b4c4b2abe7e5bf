/*
 * Converts locker notes between backend rows and JSON. fromJson requires every text column and the
 * date, and defaults both flags to false. toInsertJson writes the snake-case row with the school
 * id added, and toJson writes the camel-case map. Both writers send dateAdded as local wall-clock
 * text without an offset.
 */
#include "models/locker_note.h"

#include "models/iso_date_time.h"
#include "models/json_reader.h"

using namespace Qt::StringLiterals;

LockerNote LockerNote::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, u"locker_notes"_s);
    LockerNote note;
    note.id = r.requiredText(u"id"_s);
    note.childId = r.requiredText(u"child_id"_s);
    note.educatorId = r.requiredText(u"educator_id"_s);
    note.note = r.requiredText(u"note"_s);
    // A date that is absent or is not ISO text throws ReadError and fails the whole row.
    note.dateAdded = r.requiredDateTime(u"date_added"_s);
    note.isResolved = r.flag(u"is_resolved"_s, false);
    note.isBroughtByParent = r.flag(u"is_brought_by_parent"_s, false);
    return note;
}

QJsonObject LockerNote::toInsertJson(const QString& schoolId) const {
    return QJsonObject{
        {u"id"_s, id},
        {u"school_id"_s, schoolId},
        {u"child_id"_s, childId},
        {u"educator_id"_s, educatorId},
        {u"note"_s, note},
        {u"date_added"_s, models::toIsoLocalText(dateAdded)},
        {u"is_resolved"_s, isResolved},
        {u"is_brought_by_parent"_s, isBroughtByParent},
    };
}

QJsonObject LockerNote::toJson() const {
    return QJsonObject{
        {u"id"_s, id},
        {u"childId"_s, childId},
        {u"educatorId"_s, educatorId},
        {u"note"_s, note},
        {u"dateAdded"_s, models::toIsoLocalText(dateAdded)},
        {u"isResolved"_s, isResolved},
        {u"isBroughtByParent"_s, isBroughtByParent},
    };
}
