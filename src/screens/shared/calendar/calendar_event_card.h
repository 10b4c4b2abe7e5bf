#pragma once

// The card of one calendar exception (or run of exceptions): the kind's icon on a tinted circle, the
// description in bold, the date line and, when the entry has hours, the hours line.

#include "models/school_calendar_event.h"

#include <QColor>

class PremiumCard;
class QWidget;

namespace calendarview {

struct CalendarEventStyle {
    char32_t icon;
    QColor color;
};

// Opening green with a ticked calendar, closure red with a crossed-out one, early dismissal orange with
// a running clock, special event purple with a star.
CalendarEventStyle calendarEventStyle(CalendarEventType type);

PremiumCard* buildEventCard(const SchoolCalendarEvent& entry, QWidget* parent = nullptr);

} // namespace calendarview
