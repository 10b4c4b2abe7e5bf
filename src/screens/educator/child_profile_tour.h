#pragma once

// The child page's tour as data: today's quick actions ("oggi"), the activity button ("attivita", only
// while it is shown), the diary's heading ("diario") and the locker's ("armadietto"). It ends the tour
// that began on the educator's home.

#include "widgets/tour_host.h"

#include <QList>

QList<TourStep> childProfileTourSteps(bool withActivity);
