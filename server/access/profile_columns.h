#pragma once

// What a family reads of a profile outside the family (a person linked to none of its children): the
// columns its pages show of other people (names, role, gender), the rest hidden. A hidden optional column
// reads null; a hidden required one reads as its kind's empty value ("" for the e-mail, false for a flag), so
// that a client reading a list of people keeps reading every row.

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace server::profileColumns {

// The columns everyone of the school reads of a profile.
const QStringList& shared();
QJsonObject hidePrivate(const QJsonObject& row);

} // namespace server::profileColumns
