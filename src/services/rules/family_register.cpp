/*
 * Derives the administrator's families from the children each time. familiesOf puts the children
 * in buckets by familyKey, in first-seen order. It hands each bucket to familyIndexed, which
 * resolves the ids named on the children against an account index that positions builds once. The
 * other functions find unlinked and duplicate accounts or children by name keys, match search
 * terms, and build the card texts and icons.
 */
#include "services/rules/family_register.h"

#include "services/rules/registration_rules.h"

#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace familyRegister {

namespace {

bool isFamilyRole(const AppUser& account) {
    return account.role == UserRole::parent || account.role == UserRole::delegate;
}

QString nameKey(const QString& first, const QString& last) {
    // For example, " Anna " and "ROSSI" give "anna\nrossi". The newline keeps first "an" with last
    // "narossi" apart from "anna" with "rossi", which would otherwise both join to "annarossi".
    return first.trimmed().toLower() + u'\n' + last.trimmed().toLower();
}

// first and last are accessors that return the names. stable_sort keeps items with equal names in
// their incoming order.
template <typename T> void sortByName(QList<T>& list, auto first, auto last) {
    std::stable_sort(list.begin(), list.end(), [&](const T& a, const T& b) {
        const QString lastA = last(a).toLower(), lastB = last(b).toLower();
        if (lastA != lastB) return lastA < lastB;
        return first(a).toLower() < first(b).toLower();
    });
}

} // namespace

namespace {

// The members of the family of `children` among `accounts`, whose positions `positionOf` gives by id.
Family familyIndexed(const QList<ChildProfile>& children, const QList<AppUser>& accounts,
                     const QHash<QString, qsizetype>& positionOf) {
    Family family;
    family.children = children;
    if (!children.isEmpty()) family.parentId = children.first().familyKey();
    // Positions are collected instead of accounts, so an account named several times (as parent
    // and as guardian, or on two children) counts once. Sorting the positions afterwards restores
    // accounts order.
    QSet<qsizetype> members;
    const auto take = [&](const QString& id) {
        // Ids that match no account are ignored.
        const auto at = positionOf.constFind(id);
        if (at != positionOf.cend()) members.insert(*at);
    };
    for (const ChildProfile& child : children) {
        take(child.parentId);
        for (const QString& guardian : child.guardianIds)
            take(guardian);
    }
    QList<qsizetype> inOrder(members.cbegin(), members.cend());
    std::sort(inOrder.begin(), inOrder.end());
    for (qsizetype at : inOrder) {
        const AppUser& account = accounts[at];
        if (account.role == UserRole::parent)
            family.parents.append(account);
        else if (account.role == UserRole::delegate)
            family.delegates.append(account);
    }
    // headId stays empty when the first child's parent id names no parent-role account, for
    // example a delegate or an id with no account.
    if (!children.isEmpty())
        for (const AppUser& parent : family.parents)
            if (parent.id == children.first().parentId) family.headId = parent.id;
    return family;
}

QHash<QString, qsizetype> positions(const QList<AppUser>& accounts) {
    QHash<QString, qsizetype> positionOf;
    positionOf.reserve(accounts.size());
    // With a repeated id the later insert replaces the earlier one, so the last position wins.
    for (qsizetype i = 0; i < accounts.size(); ++i)
        positionOf.insert(accounts[i].id, i);
    return positionOf;
}

} // namespace

Family familyOf(const QList<ChildProfile>& children, const QList<AppUser>& accounts) {
    return familyIndexed(children, accounts, positions(accounts));
}

QList<Family> familiesOf(const QList<ChildProfile>& children, const QList<AppUser>& accounts) {
    QStringList order;
    QHash<QString, QList<ChildProfile>> byParent;
    for (const ChildProfile& child : children) {
        const QString key = child.familyKey();
        // order records the first occurrence of each key, because QHash iteration order is
        // arbitrary.
        if (!byParent.contains(key)) order.append(key);
        byParent[key].append(child);
    }
    const QHash<QString, qsizetype> positionOf = positions(accounts);
    QList<Family> families;
    families.reserve(order.size());
    for (const QString& parentId : order)
        families.append(familyIndexed(byParent.value(parentId), accounts, positionOf));
    return families;
}

QList<AppUser> unlinkedAccounts(const QList<AppUser>& accounts, const QList<ChildProfile>& children) {
    // Every id named on a child counts, whatever the role of its account.
    QSet<QString> linked;
    for (const ChildProfile& child : children) {
        linked.insert(child.parentId);
        for (const QString& guardian : child.guardianIds)
            linked.insert(guardian);
    }
    QList<AppUser> unlinked;
    for (const AppUser& account : accounts)
        if (isFamilyRole(account) && !linked.contains(account.id)) unlinked.append(account);
    return unlinked;
}

QList<AppUser> duplicateAccounts(const QList<AppUser>& accounts) {
    // Each name key counted once: a pair-by-pair comparison is quadratic in the school's accounts.
    QHash<QString, int> named;
    for (const AppUser& account : accounts)
        if (isFamilyRole(account)) ++named[nameKey(account.firstName, account.lastName)];
    QList<AppUser> found;
    for (const AppUser& account : accounts)
        if (isFamilyRole(account) && named.value(nameKey(account.firstName, account.lastName)) > 1)
            found.append(account);
    sortByName(
        found, [](const AppUser& a) { return a.firstName; }, [](const AppUser& a) { return a.lastName; });
    return found;
}

QList<ChildProfile> duplicateChildren(const QList<ChildProfile>& children) {
    const auto key = [](const ChildProfile& child) {
        // The birth day is added to the name key in ISO form. The time of day is dropped, so two
        // births stored at different hours of the same day still match.
        return nameKey(child.childInfo.firstName, child.childInfo.lastName) + u'\n' +
               child.childInfo.dateOfBirth.date().toString(Qt::ISODate);
    };
    QHash<QString, int> named;
    for (const ChildProfile& child : children)
        ++named[key(child)];
    QList<ChildProfile> found;
    for (const ChildProfile& child : children)
        if (named.value(key(child)) > 1) found.append(child);
    sortByName(
        found, [](const ChildProfile& c) { return c.childInfo.firstName; },
        [](const ChildProfile& c) { return c.childInfo.lastName; });
    return found;
}

QString searchTerm(const QString& typed) {
    return typed.trimmed().toLower();
}

bool nameMatches(const QString& firstName, const QString& lastName, const QString& term) {
    return term.isEmpty() || firstName.toLower().contains(term) || lastName.toLower().contains(term);
}

bool familyMatches(const Family& family, const QString& term) {
    if (term.isEmpty()) return true;
    for (const ChildProfile& child : family.children)
        if (nameMatches(child.childInfo.firstName, child.childInfo.lastName, term)) return true;
    // Children are checked first, then parents, then delegates, and the first match returns.
    for (const QList<AppUser>* members : {&family.parents, &family.delegates})
        for (const AppUser& account : *members)
            if (nameMatches(account.firstName, account.lastName, term)) return true;
    return false;
}

QString familyTitle(const Family& family) {
    if (!family.parents.isEmpty()) return u"Famiglia "_s + family.parents.first().lastName;
    if (!family.children.isEmpty()) return u"Famiglia "_s + family.children.first().childInfo.lastName;
    // With neither parents nor children the result is the bare prefix, trailing space included.
    return u"Famiglia "_s;
}

QString childrenLine(const Family& family) {
    QStringList names;
    for (const ChildProfile& child : family.children)
        names.append(child.childInfo.firstName);
    // Fewer than two children, none included, takes the singular label.
    return (family.children.size() < 2 ? u"Bambino: "_s : u"Bambini: "_s) + names.join(u", "_s);
}

AccountIcon accountIcon(const AppUser& account) {
    const QString relation = account.relation.value_or(QString()).toLower();
    // This is a substring test, tried in the order below with the first hit winning, so "bisnonno"
    // yields grandparent.
    const auto holds = [&](std::initializer_list<QString> words) {
        return std::any_of(words.begin(), words.end(),
                           [&](const QString& w) { return relation.contains(w); });
    };
    if (holds({u"madre"_s, u"mamma"_s})) return AccountIcon::mother;
    if (holds({u"padre"_s, u"papà"_s, u"papa"_s})) return AccountIcon::father;
    if (holds({u"nonno"_s, u"nonna"_s})) return AccountIcon::grandparent;
    if (holds({u"zio"_s, u"zia"_s})) return AccountIcon::uncle;
    if (holds({u"amico"_s, u"amica"_s})) return AccountIcon::friendOf;
    if (holds({u"babysitter"_s})) return AccountIcon::babysitter;
    // When no relation word matches, gender decides, and only after that the delegate role; an
    // account with none of these gets other.
    if (account.gender == u"F"_s) return AccountIcon::female;
    if (account.gender == u"M"_s) return AccountIcon::male;
    if (account.role == UserRole::delegate) return AccountIcon::delegate;
    return AccountIcon::other;
}

QString birthLine(const ChildInfo& child) {
    // Any gender other than "F", empty included, reads as male.
    return (child.gender == u"F"_s ? u"Nata il "_s : u"Nato il "_s) +
           registration::birthDateText(child.dateOfBirth.date());
}

QString createdText(const QDateTime& moment) {
    // The moment is converted to local time before formatting, so it shows the device's clock
    // time.
    return moment.toLocalTime().toString(u"dd/MM/yyyy HH:mm"_s);
}

} // namespace familyRegister
