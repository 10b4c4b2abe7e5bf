/*
 * Builds the assign sheet of one class. assignableChildren picks the rows and pupilIds the
 * starting ticks. classWrites turns the final ticks into one write for each child that joins,
 * stays or leaves.
 */
#include "services/rules/class_assignment.h"

namespace assignment {

QList<ChildProfile> assignableChildren(const QList<ChildProfile>& children, const QString& classId) {
    QList<ChildProfile> listed;
    for (const ChildProfile& child : children)
        if (!child.assignedClassId || *child.assignedClassId == classId) listed.append(child);
    return listed;
}

QSet<QString> pupilIds(const QList<ChildProfile>& children, const QString& classId) {
    QSet<QString> ids;
    for (const ChildProfile& child : children)
        if (child.assignedClassId == classId) ids.insert(child.id);
    return ids;
}

QList<ClassWrite> classWrites(const QList<ChildProfile>& listed, const QSet<QString>& ticked,
                              const QString& classId) {
    QList<ClassWrite> writes;
    for (const ChildProfile& child : listed) {
        if (ticked.contains(child.id))
            writes.append({child.id, classId});
        else if (child.assignedClassId == classId)
            writes.append({child.id, std::nullopt});
    }
    return writes;
}

} // namespace assignment
