/*
 * Builds the educator's family chat list. familyGroups passes each child through matchesSearch,
 * puts it in a group by class id with a linear scan, and asks groupHeading for the heading the
 * first time a class appears. The two title helpers format single cards and rooms on their own.
 */
#include "services/rules/family_chat_groups.h"

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace familyChats {

bool matchesSearch(const ChildProfile& child, const QString& search) {
    if (search.isEmpty()) return true;
    return child.childInfo.firstName.toLower().contains(search) ||
           child.childInfo.lastName.toLower().contains(search);
}

QList<FamilyGroup> familyGroups(const QList<ChildProfile>& children, const QList<SchoolClass>& classes,
                                const QString& search) {
    QList<FamilyGroup> groups;
    for (const ChildProfile& child : children) {
        if (!matchesSearch(child, search)) continue;
        // Comparing the optionals puts every classless child in one group, since two empty
        // optionals compare equal.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const FamilyGroup& g) { return g.classId == child.assignedClassId; });
        if (group == groups.end()) {
            groups.append({child.assignedClassId, groupHeading(child.assignedClassId, classes), {}});
            // append may reallocate, so the iterator is taken again from the list's end instead of
            // being kept from before the append.
            group = std::prev(groups.end());
        }
        group->children.append(child);
    }
    return groups;
}

QString groupHeading(const std::optional<QString>& classId, const QList<SchoolClass>& classes) {
    // This text is kept when the id is empty or names no loaded class.
    QString name = u"Senza Sezione"_s;
    if (classId) {
        const auto schoolClass = std::find_if(classes.cbegin(), classes.cend(),
                                              [&](const SchoolClass& c) { return c.id == *classId; });
        if (schoolClass != classes.cend()) name = schoolClass->name;
    }
    return u"FAMIGLIE DELLA SEZIONE "_s + name.toUpper();
}

QString familyCardTitle(const ChildProfile& child) {
    return u"Famiglia "_s + child.childInfo.lastName + u" ("_s + child.childInfo.firstName + u")"_s;
}

QString familyRoomTitle(const ChildProfile& child) {
    return u"Fam. "_s + child.childInfo.lastName;
}

} // namespace familyChats
