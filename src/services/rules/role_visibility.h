#pragma once

// Which classes and children each role may see, applied to the whole school's lists:
// an administrator everything; an educator the classes assigned to them and the children of those
// classes; a parent the children whose parent or guardian they are and those children's classes; a
// delegate the same children and no classes; any other role nothing.

#include "models/child_profile.h"
#include "models/educator_profile.h"
#include "models/school_class.h"

#include <QList>
#include <QString>

namespace visibility {

// The children whose `parentId` is the user or whose `guardianIds` hold the user.
QList<ChildProfile> childrenOfGuardian(const QList<ChildProfile>& children, const QString& userId);

// The children whose class is one of `classes`; a child without a class is never among them.
QList<ChildProfile> childrenInClasses(const QList<ChildProfile>& children, const QList<SchoolClass>& classes);

// The classes of the user's children (as parent or guardian), in the order of `classes`.
QList<SchoolClass> classesOfGuardian(const QList<SchoolClass>& classes, const QList<ChildProfile>& children,
                                     const QString& userId);

// The assigned classes of the first educator with the user's id; empty when there is none.
QList<SchoolClass> classesOfEducator(const QList<EducatorProfile>& educators, const QString& userId);

} // namespace visibility
