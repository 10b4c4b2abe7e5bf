#pragma once

// The canteen booking sheet's own two-step tour, run when the parents' home hands its tour over: the date
// row, then the action button with the school's deadline.

#include "models/booking_deadline.h"
#include "widgets/tour_host.h"

#include <QList>

QList<TourStep> canteenSheetTourSteps(const BookingDeadline& deadline);
