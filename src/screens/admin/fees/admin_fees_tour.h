#pragma once

// The fees page's tour as data: the tab bar, then the "Nuova Retta" button.

#include "widgets/tour_host.h"

#include <QList>

const QList<TourStep>& adminFeesTourSteps();
