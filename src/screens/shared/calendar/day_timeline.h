#pragma once

// The rows of one day in a child's history: what each diary event is called, what it says, and with
// which icon and colour it is drawn, earliest first.

#include "models/daily_event.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace calendarView {

struct TimelineItem {
    QTime time;
    QString title;
    QString detail; // may be empty
    char32_t icon = 0;
    QColor color;
    bool hideTime = false; // meals keep their place by time but do not show it
    QString eventId;

    bool operator==(const TimelineItem&) const = default;
};

// "Poca", "Regolare", "Diarrea" for 1 to 3; "?" for anything else or none.
QString bathroomRatingWord(const std::optional<int>& rating);

TimelineItem timelineItem(const DailyEvent& event);
// The items of the events dated on `day`, sorted by hour and minute (equal times keep their order).
QList<TimelineItem> dayTimeline(const QList<DailyEvent>& events, QDate day);

} // namespace calendarView
