/*
 * Selects one class's pupils and counts their day. Presence comes from presence::presentChildren
 * over the whole diary, and lunches come from bookings on the same local day. Absences are what
 * remains of the pupil count.
 */
#include "services/rules/class_roster.h"

#include "services/rules/child_presence.h"

#include <QSet>

namespace roster {

QList<ChildProfile> childrenOfClass(const QList<ChildProfile>& children, const QString& classId) {
    QList<ChildProfile> pupils;
    for (const ChildProfile& child : children)
        if (child.assignedClassId == classId) pupils.append(child);
    return pupils;
}

DayCounts dayCounts(const QList<ChildProfile>& pupils, const QList<DailyEvent>& events,
                    const QList<LunchBooking>& bookings, QDate day) {
    const QSet<QString> present = presence::presentChildren(events, day);
    QSet<QString> booked;
    // The set makes two bookings for one child on one day count as one lunch.
    for (const LunchBooking& booking : bookings)
        if (booking.date.toLocalTime().date() == day) booked.insert(booking.childId);

    DayCounts counts;
    counts.pupils = int(pupils.size());
    for (const ChildProfile& child : pupils) {
        if (present.contains(child.id)) ++counts.present;
        if (booked.contains(child.id)) ++counts.lunches;
    }
    // This is derived rather than counted, so present + absent always equals pupils.
    counts.absent = counts.pupils - counts.present;
    return counts;
}

} // namespace roster
