/*
 * Turns the administrator's child editor state into an edited child and into the columns a save
 * writes. `editedChild` applies the fields, and `editedColumns` serialises the result with
 * `toUpdateJson`, keeping the shown columns and adding birth date, class and fiscal code only when
 * picked, touched or changed. `untouchedColumns` runs that with the child's own values to give
 * what an unchanged form would send.
 */
#include "services/rules/child_edit.h"

#include <QTime>

using namespace Qt::StringLiterals;

namespace childEdit {

QString notesForField(const QString& stored) {
    // Only the exact stored word maps to empty; "nessuna" in other letter case shows as it is.
    return stored == noNotes ? QString() : stored;
}

QDate firstBirthDate() {
    return QDate(2015, 1, 1);
}

ChildProfile editedChild(const ChildProfile& child, const Edit& edit) {
    ChildProfile edited = child;
    edited.parentId = edit.parentId;
    ChildInfo& info = edited.childInfo;
    info.firstName = edit.firstName.trimmed();
    info.lastName = edit.lastName.trimmed();
    // Without a picked date the stored date and time stay; a picked one is set to midnight.
    if (edit.pickedBirthDate) info.dateOfBirth = QDateTime(*edit.pickedBirthDate, QTime(0, 0));
    const QString notes = edit.notes.trimmed();
    info.allergiesAndNotes = notes.isEmpty() ? noNotes : notes;
    // The fiscal code is not an editor field: it comes from the stored child and is only trimmed,
    // so " AB12 " becomes "AB12".
    const QString fiscalCode = child.childInfo.fiscalCode.value_or(QString()).trimmed();
    info.fiscalCode = fiscalCode.isEmpty() ? std::nullopt : std::optional<QString>(fiscalCode);
    info.requiresTherapy = edit.requiresTherapy;
    edited.assignedClassId = edit.classChoice.shown(child.assignedClassId);
    return edited;
}

namespace {
const QStringList editorColumns{u"parent_id"_s,           u"first_name"_s,       u"last_name"_s,
                                u"allergies_and_notes"_s, u"requires_therapy"_s, u"date_of_birth"_s,
                                u"assigned_class_id"_s,   u"fiscal_code"_s};
}

QJsonObject openedColumns(const ChildProfile& child) {
    const QJsonObject all = child.toUpdateJson();
    QJsonObject columns;
    // Takes all eight editor columns from the full update JSON, including date, class and fiscal
    // code whatever was picked.
    for (const QString& name : editorColumns)
        columns.insert(name, all.value(name));
    return columns;
}

QJsonObject untouchedColumns(const ChildProfile& child) {
    const ChildInfo& info = child.childInfo;
    // Birth date and class are left unpicked and untouched here, so neither column appears in the
    // result.
    QJsonObject columns = editedColumns(child, {.parentId = child.parentId,
                                                .firstName = info.firstName,
                                                .lastName = info.lastName,
                                                .notes = notesForField(info.allergiesAndNotes),
                                                .requiresTherapy = info.requiresTherapy});
    // Not a field of the editor: its cleaning is written whenever it changes the stored code.
    columns.remove(u"fiscal_code"_s);
    return columns;
}

QJsonObject editedColumns(const ChildProfile& child, const Edit& edit) {
    const ChildProfile edited = editedChild(child, edit);
    const QJsonObject all = edited.toUpdateJson();
    QStringList shown{u"parent_id"_s, u"first_name"_s, u"last_name"_s, u"allergies_and_notes"_s,
                      u"requires_therapy"_s};
    if (edit.pickedBirthDate) shown.append(u"date_of_birth"_s);
    if (edit.classChoice.touched) shown.append(u"assigned_class_id"_s);
    // The fiscal code is cleaned of blanks, but written only when that changes it.
    if (child.childInfo.fiscalCode != edited.childInfo.fiscalCode) shown.append(u"fiscal_code"_s);
    QJsonObject columns;
    for (const QString& name : shown)
        columns.insert(name, all.value(name));
    return columns;
}

} // namespace childEdit
