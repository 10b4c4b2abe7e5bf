/*
 * Holds the rules of the administrator's children register. The typed search is normalised,
 * matched against first and last names, and used to count the children without a class. The card
 * and notice texts are built from a child, the class list and the parents. lacksClass is the
 * shared test, and registerOrder puts those children first.
 */
#include "services/rules/children_register.h"

#include "utils/search_fold.h"

using namespace Qt::StringLiterals;

namespace childrenRegister {

QString searchTerm(const QString& typed) {
    return typed.trimmed().toLower();
}

bool matches(const ChildInfo& child, const QString& term) {
    if (term.isEmpty()) return true;
    // The term and each name pass through the same searchFold, so they are compared in one form.
    // An empty term returns before any folding.
    const QString folded = searchFold(term);
    return searchFold(child.firstName).contains(folded) || searchFold(child.lastName).contains(folded);
}

bool lacksClass(const ChildProfile& child) {
    return !child.assignedClassId || child.assignedClassId->isEmpty();
}

QList<ChildProfile> registerOrder(const QList<ChildProfile>& children) {
    QList<ChildProfile> ordered;
    // Two passes over the same list keep each group in its original order. lacksClass splits the
    // children, so each appears exactly once.
    ordered.reserve(children.size());
    for (const ChildProfile& child : children)
        if (lacksClass(child)) ordered.append(child);
    for (const ChildProfile& child : children)
        if (!lacksClass(child)) ordered.append(child);
    return ordered;
}

int withoutClassCount(const QList<ChildProfile>& children, const QString& term) {
    int count = 0;
    for (const ChildProfile& child : children)
        if (lacksClass(child) && matches(child.childInfo, term)) ++count;
    return count;
}

QString withoutClassNotice(int count) {
    // Only 1 takes the singular; 0 gives "0 bambini senza classe".
    return QString::number(count) + (count == 1 ? u" bambino senza classe"_s : u" bambini senza classe"_s);
}

QString noResultsText(const QString& term) {
    return u"Nessun bambino trovato per \""_s + term + u'"';
}

QString assignedMessage(const ChildProfile& child, const std::optional<QString>& className) {
    // Only the exact value "F" gives the feminine ending; an empty value or a lower-case "f" gives
    // -o.
    const QString ending = child.childInfo.gender == u"F"_s ? u"a"_s : u"o"_s;
    return child.childInfo.firstName + u" assegnat"_s + ending + u" a "_s + className.value_or(u"Nessuna"_s);
}

ClassPill classPill(const ChildProfile& child, const QList<SchoolClass>& classes) {
    // This test runs first, so the dereference of assignedClassId below only runs on a set,
    // non-empty id.
    if (lacksClass(child)) return {ClassPill::Kind::none, u"⚠️ Nessuna classe assegnata"_s, QColor()};
    for (const SchoolClass& schoolClass : classes)
        if (schoolClass.id == *child.assignedClassId)
            return {ClassPill::Kind::known, u"🏫 "_s + schoolClass.name, schoolClass.color};
    return {ClassPill::Kind::unknown, u"🏫 Senza Classe"_s, QColor()};
}

QString parentLine(const ChildProfile& child, const QList<AppUser>& parents) {
    for (const AppUser& parent : parents)
        if (parent.id == child.parentId) return u"👤 "_s + parent.firstName + u' ' + parent.lastName;
    return u"👤 Genitore Sconosciuto"_s;
}

} // namespace childrenRegister
