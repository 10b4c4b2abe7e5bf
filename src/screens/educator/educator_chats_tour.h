#pragma once

// The chat hub's tour as data: the school-wide chat ("global") and the first class's board ("section").

#include "widgets/tour_host.h"

#include <QList>

const QList<TourStep>& educatorChatsTourSteps();
