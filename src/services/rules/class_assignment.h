#pragma once

// Which children a class's assign sheet lists and which writes its save makes.

#include "models/child_profile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace assignment {

// The children without a class or in `classId`, in the order of `children`; pupils of other classes
// are not offered.
QList<ChildProfile> assignableChildren(const QList<ChildProfile>& children, const QString& classId);

// The ids of the children already in `classId`: the sheet's starting ticks.
QSet<QString> pupilIds(const QList<ChildProfile>& children, const QString& classId);

struct ClassWrite {
    QString childId;
    std::optional<QString> classId; // none takes the child out of its class
    bool operator==(const ClassWrite&) const = default;
};

// In list order: every ticked child is written into the class (again, when already there); an unticked
// pupil of the class is taken out; any other child is left alone.
QList<ClassWrite> classWrites(const QList<ChildProfile>& listed, const QSet<QString>& ticked,
                              const QString& classId);

} // namespace assignment
