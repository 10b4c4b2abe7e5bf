/*
 * Converts between `educator_attendance` rows and AttendanceRecord. The attendance type goes
 * through one name table, indexed by enumerator order, in both directions. Each column is read
 * through a JsonReader bound to the table name.
 */
#include "models/attendance_record.h"

#include "models/enum_names.h"
#include "models/iso_date_time.h"
#include "models/json_reader.h"

using namespace Qt::StringLiterals;

namespace {
// The order must match AttendanceType's enumerators: entry is index 0 and exit is index 1, because
// enumFromName returns the matching index cast to the enum.
constexpr std::array<QStringView, 2> attendanceTypeNames{u"entry", u"exit"};
} // namespace

QString storedName(AttendanceType type) {
    return models::enumName(attendanceTypeNames, type);
}

std::optional<AttendanceType> attendanceTypeFromName(QStringView name) {
    return models::enumFromName<AttendanceType>(attendanceTypeNames, name);
}

AttendanceRecord AttendanceRecord::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, u"educator_attendance"_s);
    AttendanceRecord record;
    record.id = r.requiredText(u"id"_s);
    record.educatorId = r.requiredText(u"educator_id"_s);
    record.timestamp = r.requiredDateTime(u"timestamp"_s);
    const QString typeName = r.requiredText(u"type"_s);
    const auto type = attendanceTypeFromName(typeName);
    // The match is exact, so "Entry" or "ENTRY" counts as an unknown type and the row is rejected
    // here.
    if (!type) r.fail(u"type"_s, u"unknown attendance type: "_s + typeName);
    record.type = *type;
    return record;
}

QJsonObject AttendanceRecord::toJson() const {
    return QJsonObject{
        {u"id"_s, id},
        {u"educatorId"_s, educatorId},
        {u"timestamp"_s, models::toIsoLocalText(timestamp)},
        {u"type"_s, storedName(type)},
    };
}
