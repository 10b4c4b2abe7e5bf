/*
 * Backs the parents' scheduling sheet. kinds() is the fixed table of schedulable kinds and kindOf
 * looks one up. scheduledEvent builds the diary event from a kind's texts and the moment
 * storedMoment derives. childrenOf and logOfDay narrow the children and the day's attendance
 * events, the latter through attendanceRegister::movementsOn.
 */
#include "services/rules/attendance_schedule.h"

#include "models/iso_date_time.h"
#include "services/rules/attendance_register.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace attendanceSchedule {

// The table is a function-local static, built on the first call and shared by every later call;
// its order is the sheet's order.
const QList<Kind>& kinds() {
    // "un assenza" without the apostrophe is the text families have always received.
    static const QList<Kind> all{
        {EventType::absence, u"Assenza intera giornata"_s, u"Assenza Programmata"_s,
         u"Il genitore ha programmato un assenza per intera giornata."_s},
        {EventType::earlyExit, u"Uscita anticipata"_s, u"Uscita Anticipata Programmata"_s,
         u"Il genitore preleverà il bambino in anticipo."_s},
        {EventType::lateEntry, u"Entrata in ritardo"_s, u"Entrata in Ritardo Programmata"_s,
         u"Il bambino entrerà in ritardo."_s},
    };
    return all;
}

const Kind& kindOf(EventType type) {
    for (const Kind& kind : kinds())
        if (kind.type == type) return kind;
    // A type not in the table falls back to the first kind, the whole-day absence, and
    // scheduledEvent then stores that type and texts instead.
    return kinds().constFirst();
}

bool hasTimeOfDay(EventType type) {
    return type == EventType::earlyExit || type == EventType::lateEntry;
}

QList<ChildProfile> childrenOf(const QList<ChildProfile>& children, const QString& userId) {
    QList<ChildProfile> kept;
    // An empty user id returns no children without asking any child.
    if (userId.isEmpty()) return kept;
    for (const ChildProfile& child : children)
        if (child.isVisibleTo(userId)) kept.append(child);
    return kept;
}

QList<DailyEvent> logOfDay(const QList<DailyEvent>& events, const QList<ChildProfile>& children, QDate day) {
    QSet<QString> ids;
    for (const ChildProfile& child : children)
        ids.insert(child.id);
    // The ids are always passed as a set, so an empty children list filters every event out rather
    // than keeping all of them.
    return attendanceRegister::movementsOn(events, day, ids);
}

QDateTime storedMoment(EventType type, const QDateTime& held, QTime time) {
    // A whole-day absence is the whole day, whatever time the sheet was opened at.
    if (!hasTimeOfDay(type)) return held.toLocalTime().date().startOfDay();
    // Seconds and milliseconds of the picked time are dropped: 08:30:45 is stored as 08:30 on the
    // held date's local day.
    return models::localMoment(held.toLocalTime().date(), QTime(time.hour(), time.minute()));
}

DailyEvent scheduledEvent(EventType type, const QString& childId, const QString& authorId,
                          const QDateTime& held, QTime time, const QDateTime& now) {
    const Kind& kind = kindOf(type);
    DailyEvent event;
    // Example: now at 1700000000000 ms for child c1 gives "ev_1700000000000_c1".
    event.id = u"ev_"_s + QString::number(now.toMSecsSinceEpoch()) + u'_' + childId;
    event.date = storedMoment(type, held, time);
    event.type = kind.type;
    event.title = kind.title;
    event.description = kind.description;
    event.childId = childId;
    event.authorId = authorId;
    return event;
}

} // namespace attendanceSchedule
