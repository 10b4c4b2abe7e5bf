#pragma once

// A parent's own families: there is no family row, so the children the parent heads or guards are grouped
// by their parent id, in the order each id first occurs. A family's adults are read from its first child's
// guardians (the list every writer keeps alike on all the family's children), split into parents and
// delegates in accounts order; ids naming no parent or delegate account are left out.

#include "models/app_user.h"
#include "models/child_profile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace familyManagement {

struct FamilyGroup {
    QString parentId;
    QList<ChildProfile> children; // never empty, in list order
    QList<AppUser> parents;       // the first child's guardians of role parent, pending ones included
    QList<AppUser> delegates;     // and those of role delegate
    bool operator==(const FamilyGroup&) const = default;
};

// The families of the children `userId` heads or guards.
QList<FamilyGroup> familiesOf(const QList<ChildProfile>& children, const QList<AppUser>& accounts,
                              const QString& userId);

// A second parent may be added while the family shows fewer than two parents.
bool canAddSecondParent(const FamilyGroup& family);

// A parent's line: the relation, else "Madre" for gender "F" and "Padre" otherwise.
QString parentRelation(const AppUser& parent);
// A delegate's line: the relation, else "Delegato".
QString delegateRelation(const AppUser& delegate);

// The picture of a delegate, chosen by the relation alone (compared in lower case, whole).
enum class DelegateIcon { elderly, face, friends, childCare, pin };
DelegateIcon delegateIcon(const std::optional<QString>& relation);

// The guardian list with `id` at its end, unless it is there already (the key holder answers the id of
// an existing account, so a second request for the same person must not list it twice).
QStringList withGuardian(QStringList guardianIds, const QString& id);
// The guardian list without any occurrence of `id`.
QStringList withoutGuardian(QStringList guardianIds, const QString& id);

// The relations the delegate form offers, the first one its default.
QStringList delegateRelations();

} // namespace familyManagement
