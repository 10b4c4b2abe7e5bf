#pragma once

// The staff page's tour as data: the list (or its empty text, "lista_staff") and the "Nuovo Educatore"
// button ("add_staff").

#include "widgets/tour_host.h"

#include <QList>

const QList<TourStep>& adminEducatorsTourSteps();
