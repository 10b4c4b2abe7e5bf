#pragma once

// The class list's tour as data: the list (or its empty text), then the "Nuova Classe" button.

#include "widgets/tour_host.h"

#include <QList>

const QList<TourStep>& adminClassesTourSteps();
