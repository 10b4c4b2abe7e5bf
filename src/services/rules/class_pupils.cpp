/*
 * Names, sorts and filters the pupils of a class page, each function working on one child or one
 * list.
 */
#include "services/rules/class_pupils.h"

using namespace Qt::StringLiterals;

namespace pupils {

QString pupilName(const ChildInfo& child) {
    return child.lastName + u' ' + child.firstName;
}

QString pupilInitial(const ChildInfo& child) {
    if (child.firstName.isEmpty()) return u"?"_s;
    // A letter outside the basic plane is two code units: keep them together.
    const qsizetype length = child.firstName.at(0).isHighSurrogate() && child.firstName.size() > 1 ? 2 : 1;
    return child.firstName.left(length).toUpper();
}

bool pupilLess(const ChildProfile& a, const ChildProfile& b) {
    const QString lastA = a.childInfo.lastName.toLower();
    const QString lastB = b.childInfo.lastName.toLower();
    // Lower-cased QString comparison orders by UTF-16 code unit, not by locale, so "à" sorts after
    // "z".
    if (lastA != lastB) return lastA < lastB;
    return a.childInfo.firstName.toLower() < b.childInfo.firstName.toLower();
}

QList<ChildProfile> addCandidates(const QList<ChildProfile>& children, const QString& classId) {
    QList<ChildProfile> candidates;
    for (const ChildProfile& child : children)
        if (child.assignedClassId != classId) candidates.append(child);
    return candidates;
}

QString noPupilsText(const QString& search) {
    if (search.isEmpty()) return u"Nessun alunno presente in questa classe."_s;
    return u"Nessun alunno trovato con \""_s + search + u"\"."_s;
}

} // namespace pupils
