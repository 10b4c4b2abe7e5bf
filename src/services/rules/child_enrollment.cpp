/*
 * Maps the enrolment form's typed values onto a child record and back again, picks the guardians a
 * new child starts with, and filters and labels parent accounts for the administrator's choice.
 */
#include "services/rules/child_enrollment.h"

#include "services/rules/child_edit.h"

#include <QTime>

using namespace Qt::StringLiterals;

namespace enrollment {

ChildInfo childInfo(const ChildInfo& base, const Typed& typed) {
    // Copying `base` keeps every field the form does not set.
    ChildInfo info = base;
    info.firstName = typed.firstName.trimmed();
    info.lastName = typed.lastName.trimmed();
    info.gender = typed.gender;
    // The picked day is stored at midnight.
    info.dateOfBirth = QDateTime(typed.dateOfBirth, QTime(0, 0));
    const QString notes = typed.notes.trimmed();
    info.allergiesAndNotes = notes.isEmpty() ? childEdit::noNotes : notes;
    const QString fiscalCode = typed.fiscalCode.trimmed();
    info.fiscalCode = fiscalCode.isEmpty() ? std::nullopt : std::optional<QString>(fiscalCode);
    info.profilePhotoPath = typed.photoUrl;
    return info;
}

Typed shown(const ChildInfo& info) {
    return {.firstName = info.firstName,
            .lastName = info.lastName,
            .gender = info.gender.value_or(QString()),
            .dateOfBirth = info.dateOfBirth.date(),
            .fiscalCode = info.fiscalCode.value_or(QString()),
            .notes = childEdit::notesForField(info.allergiesAndNotes),
            .photoUrl = info.profilePhotoPath};
}

QStringList guardiansFor(const QList<ChildProfile>& children, const QString& parentId) {
    for (const ChildProfile& child : children)
        if (child.parentId == parentId) return child.guardianIds;
    return {parentId};
}

QList<AppUser> parentChoices(const QList<AppUser>& accounts) {
    QList<AppUser> parents;
    for (const AppUser& account : accounts)
        if (account.role == UserRole::parent) parents.append(account);
    return parents;
}

QString parentChoiceText(const AppUser& parent) {
    return parent.lastName + u' ' + parent.firstName + u" ("_s + parent.email + u')';
}

} // namespace enrollment
