#pragma once

// The card of one calendar exception (or run of exceptions): the kind's icon on a tinted circle, the
// description in bold, the date line and, when the entry has hours, the hours line. The editor's card
// words the hours by kind, adds the off-site note of a trip and ends with its edit and delete buttons.

#include "models/school_calendar_event.h"

#include <QColor>
#include <QString>
#include <functional>

class PremiumCard;
class QWidget;

namespace calendarView {

struct CalendarEventStyle {
    char32_t icon;
    QColor color;
    QString label;
};

// Opening green with a ticked calendar, closure red with a crossed-out one, early dismissal orange with
// a running clock, special event purple with a star; each with its name ("Apertura Posticipata").
CalendarEventStyle calendarEventStyle(CalendarEventType type);

PremiumCard* buildEventCard(const SchoolCalendarEvent& entry, QWidget* parent = nullptr);

struct EventCardActions {
    std::function<void()> edit;
    std::function<void()> remove;
};

// The administrator's card: hours by kind (hoursLineByKind), "Gita fuori sede (Mensa e uscite
// disattivate)" under a trip's hours, a blue "Modifica" and a red "Elimina" button at the end.
PremiumCard* buildEditableEventCard(const SchoolCalendarEvent& entry, EventCardActions actions,
                                    QWidget* parent = nullptr);

} // namespace calendarView
