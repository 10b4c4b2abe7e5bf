/*
 * Groups the children a user may see into families keyed by parent id, then fills each family's
 * adults from the accounts list. The other helpers label the adults, pick delegate icons and edit
 * guardian id lists by value, returning the changed copy for the caller to store.
 */
#include "services/rules/family_management.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace familyManagement {

QList<FamilyGroup> familiesOf(const QList<ChildProfile>& children, const QList<AppUser>& accounts,
                              const QString& userId) {
    QList<FamilyGroup> families;
    for (const ChildProfile& child : children) {
        // isVisibleTo decides which children count, so a family appears only if at least one of
        // its children is visible to userId.
        if (!child.isVisibleTo(userId)) continue;
        auto found = std::find_if(families.begin(), families.end(), [&](const FamilyGroup& family) {
            return family.parentId == child.parentId;
        });
        if (found == families.end()) {
            // A new family starts with this child, so the first() call below never meets an empty
            // list.
            families.append({child.parentId, {child}, {}, {}});
            continue;
        }
        found->children.append(child);
    }
    for (FamilyGroup& family : families) {
        const QStringList& guardians = family.children.first().guardianIds;
        for (const AppUser& account : accounts) {
            // An account of any other role on the guardian list fails both role checks and is
            // skipped.
            if (!guardians.contains(account.id)) continue;
            if (account.role == UserRole::parent) family.parents.append(account);
            if (account.role == UserRole::delegate) family.delegates.append(account);
        }
    }
    return families;
}

bool canAddSecondParent(const FamilyGroup& family) {
    return family.parents.size() < 2;
}

namespace {

std::optional<QString> given(const std::optional<QString>& text) {
    // An empty relation counts as absent, so it falls back to the default wording just like a
    // missing one.
    if (!text || text->isEmpty()) return std::nullopt;
    return text;
}

} // namespace

QString parentRelation(const AppUser& parent) {
    if (const auto relation = given(parent.relation)) return *relation;
    return parent.gender == u"F"_s ? u"Madre"_s : u"Padre"_s;
}

QString delegateRelation(const AppUser& delegate) {
    return given(delegate.relation).value_or(u"Delegato"_s);
}

DelegateIcon delegateIcon(const std::optional<QString>& relation) {
    const QString lower = relation.value_or(QString()).toLower();
    if (lower == u"nonno/a"_s || lower == u"nonno"_s || lower == u"nonna"_s) return DelegateIcon::elderly;
    if (lower == u"zio/a"_s || lower == u"zio"_s || lower == u"zia"_s) return DelegateIcon::face;
    if (lower == u"amico/a"_s || lower == u"amico"_s || lower == u"amica"_s) return DelegateIcon::friends;
    if (lower == u"babysitter"_s) return DelegateIcon::childCare;
    return DelegateIcon::pin;
}

// Taken by value: the caller's list is left untouched and the changed copy is returned.
QStringList withGuardian(QStringList guardianIds, const QString& id) {
    if (!guardianIds.contains(id)) guardianIds.append(id);
    return guardianIds;
}

QStringList withoutGuardian(QStringList guardianIds, const QString& id) {
    guardianIds.removeAll(id);
    return guardianIds;
}

QStringList delegateRelations() {
    return {u"Nonno/a"_s, u"Zio/a"_s, u"Amico/a"_s, u"Babysitter"_s, u"Altro"_s};
}

} // namespace familyManagement
