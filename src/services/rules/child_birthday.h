#pragma once

// A child's age and birthday as the roster rows and the child's own page show them.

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

// Whole months: one less while this month's birth day is still ahead. Negative for a birth date to come.
int ageInMonths(QDate birth, QDate today);

// "1 anno", "3 anni e 2 mesi", "1 anno e 1 mese", "2 mesi", "0 mesi"; under a year (negative counts
// included) in months alone.
QString ageText(int months);

// The child's page: "Nata il: 05/03/2021 (3 anni e 2 mesi)".
QString bornOnWithAgeText(const ChildInfo& info, QDate today);

// The child's page title: "Lia Neri (3 anni e 2 mesi)".
QString titleWithAge(const ChildInfo& info, QDate today);

} // namespace birthday
