#pragma once

// The board's one-step tour as data: the list of announcements ("lista_avvisi").

#include "widgets/tour_host.h"

#include <QList>

const QList<TourStep>& communicationsTourSteps();
