/*
 * Plain helpers for therapy sessions. They pick the children a session can be for, filter a
 * session list by child, colour a status, and build a new scheduled session ready to send.
 */
#include "services/rules/therapy_sessions.h"

#include "models/iso_date_time.h"

#include <QUuid>

namespace therapy {

QColor statusColour(TherapyStatus status) {
    // Material blue 500, green 500 and red 500.
    switch (status) {
    case TherapyStatus::scheduled:
        return QColor::fromRgb(0x21, 0x96, 0xF3);
    case TherapyStatus::present:
        return QColor::fromRgb(0x4C, 0xAF, 0x50);
    case TherapyStatus::absent:
        break;
    }
    // Absent, and any value outside the three cases, falls through to red.
    return QColor::fromRgb(0xF4, 0x43, 0x36);
}

QList<ChildProfile> therapyChildren(const QList<ChildProfile>& children) {
    QList<ChildProfile> kept;
    for (const ChildProfile& child : children)
        if (child.childInfo.requiresTherapy) kept.append(child);
    return kept;
}

QList<TherapyAppointment> sessionsOfChild(const QList<TherapyAppointment>& sessions,
                                          const std::optional<QString>& childId) {
    // No child selected means no filter: the whole list comes back as given.
    if (!childId) return sessions;
    QList<TherapyAppointment> kept;
    for (const TherapyAppointment& session : sessions)
        if (session.childId == *childId) kept.append(session);
    return kept;
}

TherapyAppointment newSession(const QString& schoolId, const ChildProfile& child, const QDate& day,
                              const QTime& time, const QString& notes, const QDateTime& now) {
    TherapyAppointment session;
    // The form sends the session under it, so that a send given up on and pressed again is one session.
    session.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    session.schoolId = schoolId;
    session.childId = child.id;
    // The first and last name are joined by one space; neither part is trimmed.
    session.childName = child.childInfo.firstName + u' ' + child.childInfo.lastName;
    // Seconds and milliseconds are dropped, so 10:30:45 becomes 10:30.
    session.scheduledDateTime = models::localMoment(day, QTime(time.hour(), time.minute()));
    session.status = TherapyStatus::scheduled;
    session.notes = notes.trimmed();
    // The creation time is taken as given, so the same inputs build the same session apart from
    // its id.
    session.createdAt = now;
    return session;
}

} // namespace therapy
