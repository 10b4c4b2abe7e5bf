#pragma once

// The administrator's child editor as plain rules: what its fields start from and what a save writes.
// Every column the editor does not show is left alone.

#include "models/child_profile.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace childEdit {

// The notes a child without notes stores.
inline const QString noNotes = QStringLiteral("Nessuna");

// The notes field's starting text: the stored word for "none" shows as an empty field.
QString notesForField(const QString& stored);

// The first day the birth-date picker offers (the last is today).
QDate firstBirthDate();

// The class chips: until one is touched the child's own class shows as chosen.
struct ClassChoice {
    bool touched = false;
    std::optional<QString> selectedId; // none: no class chosen
    // The class id shown as selected, for a child now in `current`.
    std::optional<QString> shown(const std::optional<QString>& current) const {
        return touched ? selectedId : current;
    }
};

struct Edit {
    QString parentId;
    QString firstName;
    QString lastName;
    std::optional<QDate> pickedBirthDate; // none: the stored date stays as it is
    QString notes;
    bool requiresTherapy = false;
    ClassChoice classChoice;
};

// The child as the editor writes it: the same id, guardians and registration date; the parent chosen;
// names trimmed; notes trimmed or "Nessuna" when blank; the fiscal code trimmed or none when blank; the
// class of the chips once touched, else the current one.
ChildProfile editedChild(const ChildProfile& child, const Edit& edit);

// The editor's columns of the child as it opens (the same names as `editedColumns`).
QJsonObject openedColumns(const ChildProfile& child);

// What a save writes when the editor's fields are left as they open on `child` (a field left as it was
// shown, notes stored as none, "" or "Nessuna" and shown empty, is then never sent).
QJsonObject untouchedColumns(const ChildProfile& child);

// The columns a save may write: only those the editor shows, of `editedChild` (the birth date once picked,
// the class once its chips are touched, the fiscal code once trimming changes it), so a change made
// elsewhere to any other column stays.
QJsonObject editedColumns(const ChildProfile& child, const Edit& edit);

} // namespace childEdit
