/*
 * Converts `school_feedbacks` rows to SchoolFeedback values and back, and maps a user role to the
 * stored author-role text.
 */
#include "models/school_feedback.h"

#include "models/json_reader.h"

using namespace Qt::StringLiterals;

SchoolFeedback SchoolFeedback::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, u"school_feedbacks"_s);
    SchoolFeedback f;
    f.id = r.requiredText(u"id"_s);
    f.createdAt = r.requiredDateTime(u"created_at"_s);
    f.schoolId = r.requiredText(u"school_id"_s);
    f.userId = r.requiredText(u"user_id"_s);
    f.userName = r.requiredText(u"user_name"_s);
    f.userRole = r.requiredText(u"user_role"_s);
    // The rating is cast to int with no range check, so any stored integer is kept as it is.
    f.rating = static_cast<int>(r.requiredInt(u"rating"_s));
    // An absent comment stays absent, and toJson writes it back as null.
    f.comment = r.optionalText(u"comment"_s);
    return f;
}

QJsonObject SchoolFeedback::toJson() const {
    QJsonObject row{
        {u"school_id"_s, schoolId},
        {u"user_id"_s, userId},
        {u"user_name"_s, userName},
        {u"user_role"_s, userRole},
        {u"rating"_s, rating},
        {u"comment"_s, comment ? QJsonValue(*comment) : QJsonValue(QJsonValue::Null)},
    };
    if (!id.isEmpty()) row.insert(u"id"_s, id);
    return row;
}

QString SchoolFeedback::roleText(UserRole role) {
    return role == UserRole::parent ? u"GENITORE"_s : u"EDUCATORE"_s;
}
