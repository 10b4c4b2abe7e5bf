#include "screens/shared/calendar/calendar_event_card.h"

#include "services/rules/calendar_exception_texts.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/list_tile.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace calendarview {

CalendarEventStyle calendarEventStyle(CalendarEventType type) {
    switch (type) {
    case CalendarEventType::opening:
        return {MaterialIcons::event_available, AppTheme::color(Palette::green500)};
    case CalendarEventType::closure:
        return {MaterialIcons::event_busy, AppTheme::color(Palette::red500)};
    case CalendarEventType::earlyDismissal:
        return {MaterialIcons::timelapse, AppTheme::color(Palette::orange500)};
    case CalendarEventType::specialEvent:
        return {MaterialIcons::star, AppTheme::color(Palette::purple500)};
    }
    return {MaterialIcons::event_note, AppTheme::color(AppTheme::textGrey)};
}

PremiumCard* buildEventCard(const SchoolCalendarEvent& entry, QWidget* parent) {
    const CalendarEventStyle style = calendarEventStyle(entry.type);
    QStringList lines{exceptionDateLine(entry)};
    const auto hours = exceptionHoursLine(entry);
    if (hours) lines.append(*hours);
    auto* card = new ListTile(entry.description, lines, parent);
    card->setObjectName(u"calendarEventCard"_s);
    card->setRowPadding(QMargins(16, 14, 16, 14));
    card->setLeadingIcon(style.icon, style.color)->setObjectName(u"eventTypeIcon"_s);
    card->titleLabel()->setObjectName(u"eventTitleLabel"_s);
    QLabel* dateLine = card->subtitleLabels().at(0);
    dateLine->setObjectName(u"eventDateLabel"_s);
    dateLine->setFont(AppTheme::bodyMedium());
    Style::textColour(dateLine, AppTheme::color(Palette::grey700));
    if (hours) {
        QLabel* hoursLine = card->subtitleLabels().at(1);
        hoursLine->setObjectName(u"eventHoursLabel"_s);
        hoursLine->setFont(AppTheme::font(TextStyle::body, QFont::DemiBold));
        Style::textColour(hoursLine, AppTheme::color(AppTheme::primary));
    }
    return card;
}

} // namespace calendarview
