/*
 * Turns diary events into display rows for one day. timelineItem starts from the event's own title
 * and description and its type's icon and colour, then overrides them per type; dayTimeline keeps
 * the events dated on the day and orders them by minute.
 */
#include "screens/shared/calendar/day_timeline.h"

#include "theme/app_theme.h"
#include "theme/event_type_icon.h"
#include "theme/material_icons.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace calendarView {

namespace {

// Seconds are ignored, so 09:15:40 and 09:15:05 compare equal and keep their list order under the
// stable sort.
int minuteOfDay(const QTime& time) {
    return time.hour() * 60 + time.minute();
}

} // namespace

QString bathroomRatingWord(const std::optional<int>& rating) {
    // value_or(0) sends an absent rating to the default case, "?".
    switch (rating.value_or(0)) {
    case 1:
        return u"Poca"_s;
    case 2:
        return u"Regolare"_s;
    case 3:
        return u"Diarrea"_s;
    default:
        return u"?"_s;
    }
}

TimelineItem timelineItem(const DailyEvent& event) {
    TimelineItem item;
    item.time = event.date.time();
    item.icon = EventTypeExtension::icon(event.type);
    item.color = EventTypeExtension::color(event.type);
    item.title = event.title;
    item.detail = event.description;
    item.eventId = event.id;
    switch (event.type) {
    case EventType::meal:
        item.title = u"Pappa"_s;
        item.hideTime = true;
        break;
    case EventType::bathroom:
        item.title = u"Cambio / Bagno"_s;
        // Rating 2 with description "ok" gives "Stato: Regolare - ok"; the separator stays even
        // when the description is empty.
        item.detail = u"Stato: "_s + bathroomRatingWord(event.rating) + u" - "_s + event.description;
        break;
    case EventType::sleep:
        item.title = u"Nanna"_s;
        break;
    case EventType::presence: {
        // One diary kind covers both ends of the day; the title tells which.
        const QString title = event.title.toLower();
        if (title.contains(u"uscita"_s)) {
            item.color = AppTheme::color(Palette::orange500);
            item.icon = MaterialIcons::logout;
        } else if (title.contains(u"ingresso"_s)) {
            item.color = AppTheme::color(Palette::green500);
            item.icon = MaterialIcons::login;
        }
        break;
    }
    default:
        break;
    }
    return item;
}

QList<TimelineItem> dayTimeline(const QList<DailyEvent>& events, QDate day) {
    QList<TimelineItem> items;
    for (const DailyEvent& event : events) {
        if (event.date.date() == day) items.append(timelineItem(event));
    }
    // Items with the same hour and minute keep the order of the input list.
    std::stable_sort(items.begin(), items.end(), [](const TimelineItem& a, const TimelineItem& b) {
        return minuteOfDay(a.time) < minuteOfDay(b.time);
    });
    return items;
}

} // namespace calendarView
