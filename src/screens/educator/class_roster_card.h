#pragma once

// One row of a class page's roster: the child's picture, name with a birthday mark, birth date and age.

#include "models/child_profile.h"
#include "services/rules/child_birthday.h"

#include <QColor>
#include <QDate>

class ListTile;
class QWidget;

// `today` decides the birthday mark and the age. The card is clickable; its accessible name is the
// child's full name, its description the birth date and age.
ListTile* classRosterCard(const ChildProfile& child, const QColor& classColour, QDate today,
                          QWidget* parent = nullptr);
