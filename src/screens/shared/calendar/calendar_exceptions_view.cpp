#include "screens/shared/calendar/calendar_exceptions_view.h"

#include "screens/shared/calendar/calendar_event_card.h"
#include "screens/shared/calendar/calendar_page_parts.h"
#include "services/providers/calendar_providers.h"
#include "services/rules/calendar_exception_texts.h"
#include "services/rules/group_consecutive_events.h"
#include "theme/app_theme.h"
#include "utils/clock.h"
#include "widgets/premium_card.h"
#include "widgets/scrolling_column.h"
#include "widgets/themed_label.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel* heading(const QString& text, const QColor& color, const QString& name, int gapAbove) {
    auto* label = themedLabel(text, AppTheme::font(TextStyle::title), color);
    label->setObjectName(name);
    label->setContentsMargins(0, gapAbove, 0, 12);
    return label;
}

} // namespace

CalendarExceptionsView::CalendarExceptionsView(const ScreenContext& context, QWidget* parent)
    : AsyncBody(context, supabaseSchoolCalendarProvider, &CalendarExceptionsView::buildExceptions, {},
                parent) {
    setObjectName(u"calendarExceptionsView"_s);
}

QWidget* CalendarExceptionsView::buildExceptions(const QList<SchoolCalendarEvent>& exceptions) {
    const QList<SchoolCalendarEvent> entries = calendarview::groupConsecutiveEvents(exceptions);
    const calendarview::ExceptionTimeline timeline = calendarview::splitByToday(entries, Clock::today());

    auto* page = new QWidget;
    page->setObjectName(u"exceptionsPage"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(calendarview::infoStrip(u"Elenco di chiusure per festività, uscite anticipate o orari "
                                              "ridotti che sovrascrivono l'orario standard."_s,
                                              page));
    if (entries.isEmpty()) {
        auto* empty = calendarview::centredText(u"Nessuna eccezione in calendario."_s,
                                                AppTheme::color(AppTheme::textGrey));
        empty->setObjectName(u"noExceptionsLabel"_s);
        column->addWidget(empty, 1);
        return page;
    }

    auto* list = new QWidget;
    list->setObjectName(u"exceptionsList"_s);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(16, 16, 16, 16);
    rows->setSpacing(0);
    if (!timeline.upcoming.isEmpty()) {
        rows->addWidget(
            heading(u"Prossime Eccezioni"_s, AppTheme::color(Palette::teal500), u"upcomingHeading"_s, 0));
        for (const SchoolCalendarEvent& entry : timeline.upcoming)
            rows->addWidget(calendarview::buildEventCard(entry, list));
    }
    if (!timeline.past.isEmpty()) {
        const int gap = timeline.upcoming.isEmpty() ? 0 : pastHeadingGap;
        rows->addWidget(heading(u"Cronologia eventi passati"_s, AppTheme::color(AppTheme::textGrey),
                                u"pastHeading"_s, gap));
        for (const SchoolCalendarEvent& entry : timeline.past) {
            PremiumCard* card = calendarview::buildEventCard(entry, list);
            auto* fade = new QGraphicsOpacityEffect(card);
            fade->setOpacity(pastOpacity);
            card->setGraphicsEffect(fade);
            card->setProperty("past", true);
            rows->addWidget(card);
        }
    }
    rows->addStretch(1);
    // On a wide window the cards keep a readable width, centred.
    auto* scroll = scrollingColumn(list, readableColumnWidth, page);
    column->addWidget(scroll, 1);
    return page;
}
