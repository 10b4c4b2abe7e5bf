/*
 * Builds the weekly-hours tab. AsyncBody loads the school's schedule through
 * schoolWeeklyScheduleProvider, waiting for the profile first, and hands the result to
 * hoursOrMessage. A present schedule becomes the page, and an empty result becomes a centred note.
 * The page is an information strip over a scrolling column of seven day cards. buildSchedule and
 * buildDayCard are static, so they can build the page without a view instance.
 */
#include "screens/shared/calendar/weekly_hours_view.h"

#include "models/school_tenant.h"
#include "screens/shared/calendar/calendar_page_parts.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/calendar_providers.h"
#include "services/rules/calendar_exception_texts.h"
#include "state/async_value.h"
#include "theme/app_theme.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"
#include "widgets/list_tile.h"
#include "widgets/premium_card.h"
#include "widgets/scrolling_column.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// Monday first: index 0 holds day 1, which is why buildSchedule reads dayNames.at(day - 1).
const std::array<QString, 7> dayNames{u"Lunedì"_s,  u"Martedì"_s, u"Mercoledì"_s, u"Giovedì"_s,
                                      u"Venerdì"_s, u"Sabato"_s,  u"Domenica"_s};

// AsyncBody's builder for loaded content; an empty optional gets the "Dati non trovati" note with
// a 24-pixel margin instead of the page.
QWidget* hoursOrMessage(const std::optional<WeeklySchedule>& schedule) {
    if (schedule) return WeeklyHoursView::buildSchedule(*schedule);
    QLabel* label = centredNote(u"Dati non trovati"_s, u"hoursMessageLabel"_s, TextStyle::bodyLarge);
    label->setMargin(24);
    return label;
}

} // namespace

WeeklyHoursView::WeeklyHoursView(const ScreenContext& context, QWidget* parent)
    : AsyncBody(context, schoolWeeklyScheduleProvider, &hoursOrMessage, {.waitForProfile = true}, parent) {
    setObjectName(u"weeklyHoursView"_s);
}

QWidget* WeeklyHoursView::buildSchedule(const WeeklySchedule& schedule) {
    auto* page = new QWidget;
    page->setObjectName(u"weeklyHoursPage"_s);
    auto* column = columnLayout(page, 0);
    column->addWidget(calendarView::infoStrip(
        u"Orari normali di apertura della scuola. Validi sempre a meno che non ci sia una eccezione."_s,
        page));

    auto* list = new QWidget;
    auto* cards = columnLayout(list, 0, {16, 16, 16, 16});
    for (int day = 1; day <= 7; ++day) {
        // Days are keyed 1 to 7; for a key missing from schedule.days, value() yields a
        // default-constructed DaySchedule rather than failing.
        QWidget* card = buildDayCard(dayNames.at(day - 1), schedule.days.value(day), list);
        // The names dayCard_1 to dayCard_7 follow the day number, so Monday is dayCard_1.
        card->setObjectName(u"dayCard_%1"_s.arg(day));
        cards->addWidget(card);
    }
    // The stretch keeps the cards packed at the top when the column is taller than they are.
    cards->addStretch(1);
    // On a wide window the cards keep a readable width, centred.
    auto* scroll = scrollingColumn(list, readableColumnWidth, page);
    column->addWidget(scroll, 1);
    return page;
}

QWidget* WeeklyHoursView::buildDayCard(const QString& dayName, const DaySchedule& day, QWidget* parent) {
    auto* card = new ListTile(dayName, {}, parent);
    card->setRowPadding({20, 16, 20, 16});
    QLabel* name = card->titleLabel();
    name->setObjectName(u"dayNameLabel"_s);
    name->setFont(AppTheme::font(TextStyle::title));
    // A closed day greys its name as well as showing "Chiuso" in red on the right.
    if (!day.isOpen) Style::textColour(name, AppTheme::color(AppTheme::textGrey));
    auto* hours = themedLabel(day.isOpen ? calendarView::timeRange(day.startTime, day.endTime) : u"Chiuso"_s,
                              AppTheme::font(TextStyle::bodyLarge, QFont::Bold),
                              day.isOpen ? AppTheme::primary : Palette::red500);
    hours->setObjectName(u"dayHoursLabel"_s);
    card->setTrailing(hours);
    return card;
}
