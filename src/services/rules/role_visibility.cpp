/*
 * Filters the whole school's children and classes down to what one user may see. A child is the
 * guardian's by its own isVisibleTo test, and a guardian's classes are found from those children's
 * class assignments.
 */
#include "services/rules/role_visibility.h"

#include <QSet>

namespace visibility {

QList<ChildProfile> childrenOfGuardian(const QList<ChildProfile>& children, const QString& userId) {
    QList<ChildProfile> visible;
    for (const auto& child : children)
        if (child.isVisibleTo(userId)) visible.append(child);
    return visible;
}

QList<ChildProfile> childrenInClasses(const QList<ChildProfile>& children,
                                      const QList<SchoolClass>& classes) {
    // The class ids go into a set, so each child is checked with one lookup instead of a scan of
    // the classes.
    QSet<QString> classIds;
    for (const auto& schoolClass : classes)
        classIds.insert(schoolClass.id);
    QList<ChildProfile> visible;
    for (const auto& child : children)
        if (child.assignedClassId && classIds.contains(*child.assignedClassId)) visible.append(child);
    return visible;
}

QList<SchoolClass> classesOfGuardian(const QList<SchoolClass>& classes, const QList<ChildProfile>& children,
                                     const QString& userId) {
    QSet<QString> classIds;
    // Several children in one class add its id only once. The result then follows the order of
    // classes, with each class at most once.
    for (const auto& child : childrenOfGuardian(children, userId))
        if (child.assignedClassId) classIds.insert(*child.assignedClassId);
    QList<SchoolClass> visible;
    for (const auto& schoolClass : classes)
        if (classIds.contains(schoolClass.id)) visible.append(schoolClass);
    return visible;
}

QList<SchoolClass> classesOfEducator(const QList<EducatorProfile>& educators, const QString& userId) {
    // Only the first educator whose id matches counts; a later one with the same id is ignored.
    for (const auto& educator : educators)
        if (educator.id == userId) return educator.assignedClasses;
    return {};
}

} // namespace visibility
