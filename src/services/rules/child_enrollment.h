#pragma once

// The enrolment form's rules: the child's information a save writes, the guardians a new child starts
// with and how a parent reads in the administrator's parent choice.

#include "models/app_user.h"
#include "models/child_profile.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace enrollment {

// What the form holds when it is sent, as typed.
struct Typed {
    QString firstName;
    QString lastName;
    QString gender;
    QDate dateOfBirth;
    QString fiscalCode;
    QString notes;
    std::optional<QString> photoUrl;
};

// `base` (the child being edited, or an empty record) with the form's values: names trimmed, notes
// trimmed or "Nessuna" when blank, the fiscal code trimmed or none when blank, the photo as given;
// address, second-parent columns and the therapy flag as in `base`.
ChildInfo childInfo(const ChildInfo& base, const Typed& typed);

// The form's values as it opens on `info`: what a save writes when nothing is touched.
Typed shown(const ChildInfo& info);

// A new child of `parentId` starts with the guardians of that parent's first child in `children` (second
// parent and delegates included), else with the parent alone.
QStringList guardiansFor(const QList<ChildProfile>& children, const QString& parentId);

// The parents the administrator chooses among, in list order: delegates left out.
QList<AppUser> parentChoices(const QList<AppUser>& accounts);

// "Last First (e-mail)".
QString parentChoiceText(const AppUser& parent);

} // namespace enrollment
