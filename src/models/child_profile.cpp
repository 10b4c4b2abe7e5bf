/*
 * Converts `children` rows to ChildProfile, with its nested ChildInfo, and back. Reading is
 * lenient: ChildProfile::fromJson reads its own columns and hands the same row to
 * ChildInfo::fromJson, and every missing column takes a default. Writing uses one shared column
 * set for both insert and update; the insert adds only the school. copyWith produces edited copies
 * that are then passed to those writers.
 */
#include "models/child_profile.h"

#include "models/iso_date_time.h"
#include "models/json_reader.h"
#include "utils/clock.h"

using namespace Qt::StringLiterals;

namespace {

// This is the table name given to both readers, because ChildInfo's columns sit in the same row as
// the child's.
const QString childrenTable = u"children"_s;

// The columns an insert and an update share.
QJsonObject commonColumns(const ChildProfile& child) {
    const ChildInfo& info = child.childInfo;
    // Optional fields go through textOrNull, so an absent value is written as null rather than
    // left out; that is how an update clears a column.
    return QJsonObject{
        {u"parent_id"_s, child.parentId},
        {u"guardian_ids"_s, QJsonArray::fromStringList(child.guardianIds)},
        {u"first_name"_s, info.firstName},
        {u"last_name"_s, info.lastName},
        {u"date_of_birth"_s, models::toDateText(info.dateOfBirth)},
        {u"allergies_and_notes"_s, info.allergiesAndNotes},
        {u"assigned_class_id"_s, models::textOrNull(child.assignedClassId)},
        {u"gender"_s, models::textOrNull(info.gender)},
        {u"profile_photo_path"_s, models::textOrNull(info.profilePhotoPath)},
        {u"fiscal_code"_s, models::textOrNull(info.fiscalCode)},
        {u"address"_s, models::textOrNull(info.address)},
        {u"second_parent_first_name"_s, models::textOrNull(info.secondParentFirstName)},
        {u"second_parent_last_name"_s, models::textOrNull(info.secondParentLastName)},
        {u"second_parent_gender"_s, models::textOrNull(info.secondParentGender)},
        {u"second_parent_phone"_s, models::textOrNull(info.secondParentPhone)},
        {u"second_parent_fiscal_code"_s, models::textOrNull(info.secondParentFiscalCode)},
        {u"requires_therapy"_s, info.requiresTherapy},
    };
}

} // namespace

QDateTime ChildInfo::defaultDateOfBirth() {
    // A QDateTime built without a time zone is in local time.
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

ChildInfo ChildInfo::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, childrenTable);
    ChildInfo info;
    info.firstName = r.text(u"first_name"_s, QString());
    info.lastName = r.text(u"last_name"_s, QString());
    // A missing date falls back on defaultDateOfBirth, so every child that is read has a date for
    // toDateText to write back.
    info.dateOfBirth = r.optionalDateTime(u"date_of_birth"_s).value_or(defaultDateOfBirth());
    info.profilePhotoPath = r.optionalText(u"profile_photo_path"_s);
    info.allergiesAndNotes = r.text(u"allergies_and_notes"_s, QString());
    info.gender = r.optionalText(u"gender"_s);
    info.fiscalCode = r.optionalText(u"fiscal_code"_s);
    info.address = r.optionalText(u"address"_s);
    info.secondParentFirstName = r.optionalText(u"second_parent_first_name"_s);
    info.secondParentLastName = r.optionalText(u"second_parent_last_name"_s);
    info.secondParentGender = r.optionalText(u"second_parent_gender"_s);
    info.secondParentPhone = r.optionalText(u"second_parent_phone"_s);
    info.secondParentFiscalCode = r.optionalText(u"second_parent_fiscal_code"_s);
    info.requiresTherapy = r.flag(u"requires_therapy"_s, false);
    return info;
}

ChildProfile ChildProfile::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, childrenTable);
    ChildProfile child;
    child.id = r.text(u"id"_s, QString());
    const auto parentId = r.optionalText(u"parent_id"_s);
    // A row without a parent keeps an empty parentId, which familyKey treats as having no head.
    child.parentId = parentId.value_or(QString());
    // Rows from before guardians existed count the parent as the only guardian.
    child.guardianIds =
        r.optionalTextList(u"guardian_ids"_s).value_or(parentId ? QStringList{*parentId} : QStringList());
    child.childInfo = ChildInfo::fromJson(row);
    child.assignedClassId = r.optionalText(u"assigned_class_id"_s);
    // A row without a registration date reads as the current time, so two reads of the same row
    // can differ in this field.
    child.registrationDate = r.optionalDateTime(u"registration_date"_s).value_or(Clock::now());
    return child;
}

QJsonObject ChildProfile::toInsertJson(const QString& schoolId) const {
    // Starting from the update columns keeps insert and update from drifting apart; the id is in
    // neither.
    QJsonObject row = commonColumns(*this);
    row.insert(u"school_id"_s, schoolId);
    return row;
}

QJsonObject ChildProfile::toUpdateJson() const {
    return commonColumns(*this);
}

ChildProfile ChildProfile::copyWith(std::optional<QString> newClassId, std::optional<ChildInfo> newInfo,
                                    std::optional<QStringList> newGuardianIds) const {
    ChildProfile copy = *this;
    // Each field is replaced on its own; for example, copyWith(std::nullopt, info) changes only
    // childInfo and keeps the class and guardians.
    if (newClassId) copy.assignedClassId = std::move(newClassId);
    if (newInfo) copy.childInfo = std::move(*newInfo);
    if (newGuardianIds) copy.guardianIds = std::move(*newGuardianIds);
    return copy;
}
