#pragma once

// A child's age and birthday as the roster rows show them.

#include "models/child_profile.h"

#include <QDate>
#include <QString>

namespace birthday {

// Whole years: the years between, one less while this year's birthday is still ahead.
int ageInYears(QDate birth, QDate today);

enum class Mark { none, today, tomorrow };

// The same month and day as today, else as tomorrow; a 29 February birthday gets no mark in other years.
Mark markFor(QDate birth, QDate today);

// "Nata il: 05/03/2021 (4 anni)": "Nata" for gender "F", "Nato" for any other value.
QString bornOnText(const ChildInfo& info, QDate today);

} // namespace birthday
