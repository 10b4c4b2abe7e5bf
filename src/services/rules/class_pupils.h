#pragma once

// How the administrator's class page names, orders and offers pupils.

#include "models/child_profile.h"

#include <QList>
#include <QString>

namespace pupils {

// "Last First": the name the class page shows and searches.
QString pupilName(const ChildInfo& child);
// The first letter of the first name in capitals; "?" for a child without a first name.
QString pupilInitial(const ChildInfo& child);

// Last name, then first name, both lower-cased, in plain character order.
bool pupilLess(const ChildProfile& a, const ChildProfile& b);

// What the add sheet offers: every child not in `classId` (without a class or in another one), in the
// order of `children`.
QList<ChildProfile> addCandidates(const QList<ChildProfile>& children, const QString& classId);

// The empty list's line: with a search it repeats the search text.
QString noPupilsText(const QString& search);

} // namespace pupils
