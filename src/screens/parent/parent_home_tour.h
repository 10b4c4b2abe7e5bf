#pragma once

// The parents' home tour as data: the twelve tiles of the first child's tab, each anchored under its step's
// id, their cards written larger than other tours'. Its last step ("mensa") hands the tour over to the
// canteen sheet's own.

#include "widgets/tour_host.h"

#include <QList>

QList<TourStep> parentHomeTourSteps();
