#pragma once

// The child page's tour as data: today's quick actions ("oggi"), the activity button ("attivita"), the
// diary's heading ("diario") and the locker's ("armadietto"). It ends the tour that began on the
// educator's home.

#include "widgets/tour_host.h"

#include <QList>

QList<TourStep> childProfileTourSteps();
