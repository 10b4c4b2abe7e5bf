#pragma once

// The administrator's families: there is no family row, a family is derived from the children each
// time. The children sharing one family key (their head, else their first guardian) form a family; the
// children no adult is linked to form one family too. Its members are the accounts named as the
// children's parent or among their guardians. Beside the
// families, the accounts linked to no child and the likely duplicates, and the texts of the cards.

#include "models/app_user.h"
#include "models/child_profile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace familyRegister {

struct Family {
    QString parentId; // the children's family key: "" for the children no adult is linked to
    QList<ChildProfile> children;
    QList<AppUser> parents;   // members of role parent, in accounts order
    QList<AppUser> delegates; // members of role delegate, in accounts order
    // The parent whose id is the first child's parent id; a delegate never heads a family.
    std::optional<QString> headId;
    bool operator==(const Family&) const = default;
};

// The members of one family (the parent ids and guardian ids of `children`), split by role.
Family familyOf(const QList<ChildProfile>& children, const QList<AppUser>& accounts);

// The families in the order their first child stands in `children`; children keep list order.
QList<Family> familiesOf(const QList<ChildProfile>& children, const QList<AppUser>& accounts);

// Parent and delegate accounts that no child names as parent or guardian, in accounts order.
QList<AppUser> unlinkedAccounts(const QList<AppUser>& accounts, const QList<ChildProfile>& children);

// Every parent or delegate account sharing its first and last name (trimmed, case aside) with another
// one, sorted by lower-cased last then first name.
QList<AppUser> duplicateAccounts(const QList<AppUser>& accounts);

// Every child sharing first and last name (trimmed, case aside) and birth day with another child,
// sorted as the accounts.
QList<ChildProfile> duplicateChildren(const QList<ChildProfile>& children);

// The typed search as the page uses it: trimmed and lower-cased.
QString searchTerm(const QString& typed);

// The first or the last name, each on its own, holds the term; an empty term matches.
bool nameMatches(const QString& firstName, const QString& lastName, const QString& term);

// One of the family's children or members matches.
bool familyMatches(const Family& family, const QString& term);

// "Famiglia " and the last name of the first parent, else of the first child.
QString familyTitle(const Family& family);

// "Bambino: Anna" or "Bambini: Anna, Luca".
QString childrenLine(const Family& family);

// The avatar of an account: its relation decides first, then gender, then role.
enum class AccountIcon {
    mother,
    father,
    grandparent,
    uncle,
    friendOf,
    babysitter,
    female,
    male,
    delegate,
    other
};
AccountIcon accountIcon(const AppUser& account);

// "Nata il 5/3/2021" for a girl, "Nato il …" otherwise.
QString birthLine(const ChildInfo& child);

// "05/03/2025 09:07", in local time.
QString createdText(const QDateTime& moment);

} // namespace familyRegister
