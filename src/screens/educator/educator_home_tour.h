#pragma once

// The educator home's tour as data: the six tool tiles, the chat card and the classes' heading, each
// anchored under its step's id. Its last step ("classi") hands the tour over to the first class's page.

#include "widgets/tour_host.h"

#include <QList>

const QList<TourStep>& educatorHomeTourSteps();
