#pragma once

// The class page's tour as data: one step on the first child of the roster (anchor "alunno"), which hands
// the tour over to that child's page.

#include "widgets/tour_host.h"

#include <QList>

const QList<TourStep>& classDetailTourSteps();
