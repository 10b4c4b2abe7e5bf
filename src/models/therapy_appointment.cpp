/*
 * Maps each TherapyStatus to its stored name and its Italian label, and converts
 * TherapyAppointment to and from backend rows. Reading goes field by field through a
 * models::JsonReader made for the therapy_appointments table, with fallbacks for absent values.
 * Writing builds only the columns an insert sends.
 */
#include "models/therapy_appointment.h"

#include "models/enum_names.h"
#include "models/iso_date_time.h"
#include "models/json_reader.h"
#include "utils/clock.h"

using namespace Qt::StringLiterals;

namespace {
// Both tables are kept in the enumerators' order (scheduled, present, absent), and their entries
// correspond by position.
constexpr std::array<QStringView, 3> therapyStatusNames{u"scheduled", u"present", u"absent"};
constexpr std::array<QStringView, 3> therapyStatusLabels{u"In Programma", u"Presente", u"Assente"};
} // namespace

QString storedName(TherapyStatus status) {
    return models::enumName(therapyStatusNames, status);
}

std::optional<TherapyStatus> therapyStatusFromName(QStringView name) {
    return models::enumFromName<TherapyStatus>(therapyStatusNames, name);
}

QString TherapyStatusExt::displayName(TherapyStatus status) {
    return models::enumName(therapyStatusLabels, status);
}

TherapyAppointment TherapyAppointment::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, u"therapy_appointments"_s);
    // Read once, so if both scheduled_date_time and created_at are absent they fall back to the
    // same instant.
    const QDateTime now = Clock::now();
    TherapyAppointment a;
    a.id = r.lenientText(u"id"_s).value_or(QString());
    a.schoolId = r.lenientText(u"school_id"_s).value_or(QString());
    a.childId = r.lenientText(u"child_id"_s).value_or(QString());
    a.childName = r.lenientText(u"child_name"_s).value_or(QString());
    a.scheduledDateTime = r.lenientDateTime(u"scheduled_date_time"_s).value_or(now);
    // An absent status leaves the field at its default, scheduled. A status that is present but
    // unknown goes to fail, which throws, so *status is dereferenced only when it holds a value.
    if (const auto name = r.lenientText(u"status"_s)) {
        const auto status = therapyStatusFromName(*name);
        if (!status) r.fail(u"status"_s, u"unknown therapy status: "_s + *name);
        a.status = *status;
    }
    a.notes = r.lenientText(u"notes"_s).value_or(QString());
    // createdAt is read here but never written back: toInsertJson leaves it out.
    a.createdAt = r.lenientDateTime(u"created_at"_s).value_or(now);
    return a;
}

// The scheduled time is written as local ISO text through toIsoLocalText, and the status as its
// stored name, e.g. present becomes "present".
QJsonObject TherapyAppointment::toInsertJson() const {
    return QJsonObject{
        {u"school_id"_s, schoolId},
        {u"child_id"_s, childId},
        {u"child_name"_s, childName},
        {u"scheduled_date_time"_s, models::toIsoLocalText(scheduledDateTime)},
        {u"status"_s, storedName(status)},
        {u"notes"_s, notes},
    };
}
