/*
 * Turns an attachment's creation moment into how many of the five kept days it still has. From
 * that count it words the gallery's heading and its note.
 */
#include "services/rules/attachment_availability.h"

using namespace Qt::StringLiterals;

AttachmentAvailability AttachmentAvailability::at(const QDateTime& createdAt, const QDateTime& now) {
    constexpr qint64 dayMs = 24LL * 60 * 60 * 1000;
    const qint64 elapsedDays = createdAt.msecsTo(now) / dayMs; // integer division rounds toward zero
    // Whole elapsed days are taken off the five. Example: made 2.5 days ago gives 5 - 2 = 3 days
    // left. From the fifth full day on, the count is zero or less, which isExpiring treats as
    // expiring.
    return AttachmentAvailability{int(keptDays - elapsedDays)};
}

QString AttachmentAvailability::heading() const {
    if (isExpiring()) return u"Scadenza Imminente"_s;
    // Picks the singular ending only for exactly one day: 1 gives "giorno", 3 gives "giorni".
    return u"Disponibile per %1 giorn%2"_s.arg(daysLeft).arg(daysLeft == 1 ? u"o"_s : u"i"_s);
}

QString AttachmentAvailability::line() const {
    if (isExpiring()) return u"Questo allegato è in fase di pulizia automatica. Salvalo subito!"_s;
    return u"Scarica questo ricordo se desideri conservarlo nella tua galleria personale."_s;
}
