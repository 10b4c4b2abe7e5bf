#include "screens/shared/calendar/calendar_event_card.h"

#include "screens/shared/calendar/tinted_icon_circle.h"
#include "services/rules/calendar_exception_texts.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/premium_card.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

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
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    auto* leading = new TintedIconCircle(style.icon, style.color, 44, content);
    leading->setObjectName(u"eventTypeIcon"_s);
    row->addWidget(leading, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = wrappedLabel(entry.description, AppTheme::font(TextStyle::bodyLarge, QFont::Bold),
                               AppTheme::textDark, content);
    title->setObjectName(u"eventTitleLabel"_s);
    texts->addWidget(title);
    auto* dateLine = wrappedLabel(exceptionDateLine(entry), AppTheme::bodyMedium(),
                                  AppTheme::color(Palette::grey700), content);
    dateLine->setObjectName(u"eventDateLabel"_s);
    texts->addWidget(dateLine);
    if (const auto hours = exceptionHoursLine(entry)) {
        auto* hoursLine =
            themedLabel(*hours, AppTheme::font(TextStyle::body, QFont::DemiBold), AppTheme::primary, content);
        hoursLine->setObjectName(u"eventHoursLabel"_s);
        texts->addWidget(hoursLine);
    }
    row->addLayout(texts, 1);

    auto* card = new PremiumCard(content, parent);
    card->setObjectName(u"calendarEventCard"_s);
    return card;
}

} // namespace calendarview
