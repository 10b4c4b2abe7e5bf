/*
 * Maps AppointmentStatus to its stored name, label and colour through three arrays indexed by the
 * enumerator's value, and reads and writes appointment_requests rows. Reading is lenient: text
 * columns that are absent become empty strings, and an absent status keeps the pending default.
 */
#include "models/appointment_request.h"

#include "models/enum_names.h"
#include "models/json_reader.h"
#include "utils/clock.h"

using namespace Qt::StringLiterals;

namespace {
// The order must follow the enum, since enumName and the colour lookup index these arrays by the
// enumerator's value.
constexpr std::array<QStringView, 4> appointmentStatusNames{u"pending", u"confirmed", u"rejected",
                                                            u"canceled"};
constexpr std::array<QStringView, 4> appointmentStatusLabels{u"In attesa", u"Confermato", u"Rifiutato",
                                                             u"Annullato"};
constexpr std::array<QRgb, 4> appointmentStatusColours{0xFFFFA000, 0xFF10B981, 0xFFEF4444, 0xFFEF4444};
} // namespace

QString storedName(AppointmentStatus status) {
    return models::enumName(appointmentStatusNames, status);
}

std::optional<AppointmentStatus> appointmentStatusFromName(QStringView name) {
    return models::enumFromName<AppointmentStatus>(appointmentStatusNames, name);
}

QColor AppointmentStatusExt::color(AppointmentStatus status) {
    // at() throws std::out_of_range for a value outside the four enumerators instead of reading
    // past the array.
    return QColor::fromRgba(appointmentStatusColours.at(static_cast<std::size_t>(status)));
}

QString AppointmentStatusExt::displayName(AppointmentStatus status) {
    return models::enumName(appointmentStatusLabels, status);
}

AppointmentRequest AppointmentRequest::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, u"appointment_requests"_s);
    AppointmentRequest a;
    // When lenientText gives nothing, the field becomes an empty string rather than a throw.
    a.id = r.lenientText(u"id"_s).value_or(QString());
    a.schoolId = r.lenientText(u"school_id"_s).value_or(QString());
    a.parentId = r.lenientText(u"parent_id"_s).value_or(QString());
    a.parentName = r.lenientText(u"parent_name"_s).value_or(QString());
    a.childName = r.lenientText(u"child_name"_s).value_or(QString());
    a.educatorId = r.lenientText(u"educator_id"_s).value_or(QString());
    a.educatorName = r.lenientText(u"educator_name"_s).value_or(QString());
    a.note = r.lenientText(u"note"_s).value_or(QString());
    // A present but unknown name is reported through the reader's fail with the column and the
    // name; an absent status leaves the default.
    if (const auto name = r.lenientText(u"status"_s)) {
        const auto status = appointmentStatusFromName(*name);
        if (!status) r.fail(u"status"_s, u"unknown appointment status: "_s + *name);
        a.status = *status;
    }
    a.scheduledDateTime = r.lenientDateTime(u"scheduled_date_time"_s);
    // A row without a creation time gets the moment of reading, so two reads of the same row can
    // differ.
    a.createdAt = r.lenientDateTime(u"created_at"_s).value_or(Clock::now());
    a.cancellationReason = r.lenientText(u"cancellation_reason"_s);
    return a;
}

// An absent cancellation reason is written as an explicit JSON null, not left out.
QJsonObject AppointmentRequest::toInsertJson() const {
    return QJsonObject{
        {u"school_id"_s, schoolId},
        {u"parent_id"_s, parentId},
        {u"parent_name"_s, parentName},
        {u"child_name"_s, childName},
        {u"educator_id"_s, educatorId},
        {u"educator_name"_s, educatorName},
        {u"note"_s, note},
        {u"status"_s, storedName(status)},
        {u"cancellation_reason"_s,
         cancellationReason ? QJsonValue(*cancellationReason) : QJsonValue(QJsonValue::Null)},
    };
}
