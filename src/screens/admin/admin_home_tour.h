#pragma once

// The administrator home's tour as data: one step per tile, each anchored to the tile of its own id, in
// an order of its own ("rette" right after "terapie"; "Feedbacks" never shown).

#include "widgets/tour_host.h"

#include <QList>

// The steps in the order spoken; "mensa" only with its tile.
QList<TourStep> adminHomeTourSteps(bool canteenEnabled);
