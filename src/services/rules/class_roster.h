#pragma once

// A class's pupils and what its day looks like: the rules the class pages and the class-wide diary share.

#include "models/child_profile.h"
#include "models/daily_event.h"
#include "models/lunch_booking.h"

#include <QDate>
#include <QList>
#include <QString>

namespace roster {

// The children whose class is `classId`, in the order of `children`.
QList<ChildProfile> childrenOfClass(const QList<ChildProfile>& children, const QString& classId);

struct DayCounts {
    int pupils = 0;
    int present = 0; // present + absent == pupils
    int absent = 0;
    int lunches = 0; // pupils with at least one booking that day
    bool operator==(const DayCounts&) const = default;
};

// The day of `pupils` from a whole school's diary and bookings; entries about other children or other
// days are ignored. One pass over each list, so a page works it out once per change of its data.
DayCounts dayCounts(const QList<ChildProfile>& pupils, const QList<DailyEvent>& events,
                    const QList<LunchBooking>& bookings, QDate day);

} // namespace roster
