/*
 * Shows the school's calendar exceptions in an AsyncBody fed by the school calendar provider,
 * merged with the earlier school years the OlderItems loader has read. Each build groups the
 * exceptions into runs and splits them around today into upcoming and past. It then either updates
 * the lists already shown or makes a new page with headings, faded past cards and the older-years
 * button. A change in the earlier years rebuilds the body. reload invalidates the provider and
 * reads those years again.
 */
#include "screens/shared/calendar/calendar_exceptions_view.h"

#include "screens/shared/calendar/calendar_event_card.h"
#include "screens/shared/calendar/calendar_page_parts.h"
#include "services/providers/calendar_providers.h"
#include "services/providers/providers.h"
#include "services/rules/calendar_exception_texts.h"
#include "services/rules/group_consecutive_events.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "utils/clock.h"
#include "widgets/box_layouts.h"
#include "widgets/premium_card.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/themed_label.h"

#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Every heading uses the title font. gapAbove sets the space above it, and 12 is always kept below
// it.
QLabel* heading(const QString& text, const QColor& color, const QString& name, int gapAbove) {
    auto* label = themedLabel(text, AppTheme::font(TextStyle::title), color);
    label->setObjectName(name);
    label->setContentsMargins(0, gapAbove, 0, 12);
    return label;
}

// A run's card as the look makes it; a past one faded.
SearchableList<calendarView::CalendarRun>* runList(const ExceptionsListLook& look, bool past,
                                                   QWidget* parent) {
    // Rows are told apart by the id of the run's first entry. When the look has no card builder,
    // the read-only card is used.
    return new SearchableList<calendarView::CalendarRun>(
        {.id = [](const calendarView::CalendarRun& run) { return run.entry.id; },
         .makeRow = [look, past](const calendarView::CalendarRun& run) -> QWidget* {
             PremiumCard* card =
                 look.card ? look.card(run, nullptr) : calendarView::buildEventCard(run.entry);
             if (past) {
                 // Past cards are drawn at pastOpacity through an effect owned by the card, and
                 // are tagged with a "past" property.
                 auto* fade = new QGraphicsOpacityEffect(card);
                 fade->setOpacity(CalendarExceptionsView::pastOpacity);
                 card->setGraphicsEffect(fade);
                 card->setProperty("past", true);
             }
             return card;
         }},
        parent);
}

QCoro::Task<QList<SchoolCalendarEvent>> readExceptions(state::ProviderContainer& container, DateWindow days) {
    const auto profile = container.read(currentUserProfileProvider);
    // When there is no profile value or no signed-in user, the window reads as an empty list.
    const std::optional<AppUser>* user = profile.valueOrNull();
    if (!user || !*user) co_return {};
    const QString schoolId = (*user)->schoolId;
    const SupabaseDataService service = container.read(supabaseDataServiceProvider);
    co_return co_await service.getSchoolCalendarEvents(schoolId, days);
}

} // namespace

// Without a look, every build draws the information strip and the read-only cards.
CalendarExceptionsView::CalendarExceptionsView(const ScreenContext& context, QWidget* parent)
    : CalendarExceptionsView(context, olderYears(context), nullptr, parent) {}

CalendarExceptionsView::CalendarExceptionsView(const ScreenContext& context, ListLook look, QWidget* parent)
    : CalendarExceptionsView(context, olderYears(context), std::make_shared<const ListLook>(std::move(look)),
                             parent) {}

CalendarExceptionsView::CalendarExceptionsView(const ScreenContext& context,
                                               std::shared_ptr<OlderYears> older,
                                               std::shared_ptr<const ListLook> look, QWidget* parent)
    : AsyncBody(
          context, supabaseSchoolCalendarProvider,
          [older, look, lists = std::make_shared<Lists>()](const QList<SchoolCalendarEvent>& exceptions,
                                                           QWidget* shown) {
              return build(*older, look ? *look : ListLook{}, exceptions, shown, *lists);
          },
          {.waitForProfile = look != nullptr}, parent)
    , m_context(context)
    , m_older(std::move(older)) {
    setObjectName(u"calendarExceptionsView"_s);
    m_older->showErrorsIn(this);
    // Drawn again with what was read: the school's list itself has not changed, so the body would not
    // build on its own.
    connect(m_older.get(), &OlderItemsBase::changed, this, &AsyncBody::rebuild);
}

std::shared_ptr<CalendarExceptionsView::OlderYears>
CalendarExceptionsView::olderYears(const ScreenContext& context) {
    state::ProviderContainer* container = &context.container();
    // The loader counts back from the first day of the current school year, which is the earliest
    // day the school's own list covers.
    return std::make_shared<OlderYears>(
        OlderSpan::schoolYear, DateWindow::fromSchoolYear(Clock::today()).first,
        [container](DateWindow days) { return readExceptions(*container, days); }, nullptr);
}

QWidget* CalendarExceptionsView::build(OlderYears& older, const ListLook& look,
                                       const QList<SchoolCalendarEvent>& exceptions, QWidget* shown,
                                       Lists& lists) {
    // A run of days crossing into a school year read later may come twice: once is enough.
    const Timeline timeline = splitRuns(older.mergedWith(exceptions));
    // A reload with the same parts keeps the view: unchanged cards, focus and scroll stay.
    const auto keeps = [shown](const QPointer<SearchableList<calendarView::CalendarRun>>& list,
                               const QList<calendarView::CalendarRun>& runs) {
        // A section is kept when it is absent both before and after, or when its list still exists
        // inside the shown page. So upcoming runs appearing on a page that had only past runs
        // force a new page, and so does a section that has emptied, so that its heading goes.
        return runs.isEmpty() ? !list : list && shown->isAncestorOf(list);
    };
    // An empty timeline always builds a new page. The shown page is reused only when there are
    // runs and both sections keep.
    if (shown && (!timeline.upcoming.isEmpty() || !timeline.past.isEmpty()) &&
        keeps(lists.upcoming, timeline.upcoming) && keeps(lists.past, timeline.past)) {
        if (lists.upcoming) lists.upcoming->setItems(timeline.upcoming);
        if (lists.past) lists.past->setItems(timeline.past);
        return shown;
    }
    // The lists are cleared before the new page fills them, so the old page's lists are never
    // compared against the next build.
    lists = {};
    return page(timeline, older.button(), look, lists);
}

void CalendarExceptionsView::reload() {
    // Invalidating the provider makes the body read the school's list again. readAgain refreshes
    // the earlier years, and their changed signal rebuilds the body.
    m_context.container().invalidate(supabaseSchoolCalendarProvider);
    m_older->readAgain();
}

CalendarExceptionsView::Timeline
CalendarExceptionsView::splitRuns(const QList<SchoolCalendarEvent>& exceptions) {
    // splitByToday works on plain events, so each run goes in as its first row and is found again
    // through runOf by that row's id.
    const QList<calendarView::CalendarRun> runs = calendarView::groupConsecutiveRuns(exceptions);
    QList<SchoolCalendarEvent> entries;
    QHash<QString, calendarView::CalendarRun> runOf;
    for (const calendarView::CalendarRun& run : runs) {
        entries.append(run.entry);
        runOf.insert(run.entry.id, run);
    }
    // Entries are told apart by their first row's id: the card of an entry is made with its rows.
    const calendarView::ExceptionTimeline timeline = calendarView::splitByToday(entries, Clock::today());
    Timeline split;
    for (const SchoolCalendarEvent& entry : timeline.upcoming)
        split.upcoming.append(runOf.value(entry.id));
    for (const SchoolCalendarEvent& entry : timeline.past)
        split.past.append(runOf.value(entry.id));
    return split;
}

QWidget* CalendarExceptionsView::buildExceptions(const QList<SchoolCalendarEvent>& exceptions,
                                                 QWidget* olderButton, const ListLook& look) {
    // These Lists are thrown away once the page is built, so a page built here is never updated in
    // place by a later build.
    Lists lists;
    return page(splitRuns(exceptions), olderButton, look, lists);
}

QWidget* CalendarExceptionsView::page(const Timeline& timeline, QWidget* olderButton, const ListLook& look,
                                      Lists& lists) {
    auto* page = new QWidget;
    page->setObjectName(u"exceptionsPage"_s);
    auto* column = columnLayout(page, 0);
    if (look.infoStrip)
        column->addWidget(calendarView::infoStrip(u"Elenco di chiusure per festività, uscite anticipate o "
                                                  "orari ridotti che sovrascrivono l'orario standard."_s,
                                                  page));
    // With no exceptions at all, the page holds the note and the older-years button, so earlier
    // years can still be read from an empty current year.
    if (timeline.upcoming.isEmpty() && timeline.past.isEmpty()) {
        QLabel* empty =
            centredNote(u"Nessuna eccezione in calendario."_s, u"noExceptionsLabel"_s, TextStyle::bodyLarge);
        empty->setMargin(24);
        column->addWidget(empty, 1);
        if (olderButton) column->addWidget(olderButton, 0, Qt::AlignHCenter);
        return page;
    }

    auto* list = new QWidget;
    list->setObjectName(u"exceptionsList"_s);
    auto* rows = columnLayout(list, 0, {16, 16, 16, 16});
    if (!timeline.upcoming.isEmpty()) {
        rows->addWidget(
            heading(u"Prossime Eccezioni"_s, AppTheme::color(Palette::teal500), u"upcomingHeading"_s, 0));
        lists.upcoming = runList(look, false, list);
        lists.upcoming->setItems(timeline.upcoming);
        rows->addWidget(lists.upcoming);
    }
    if (!timeline.past.isEmpty()) {
        // The gap above the past heading is pastHeadingGap only when upcoming runs stand above it;
        // a page of past runs alone starts its heading at the top.
        const int gap = timeline.upcoming.isEmpty() ? 0 : pastHeadingGap;
        rows->addWidget(heading(u"Cronologia eventi passati"_s, AppTheme::color(AppTheme::textGrey),
                                u"pastHeading"_s, gap));
        lists.past = runList(look, true, list);
        lists.past->setItems(timeline.past);
        rows->addWidget(lists.past);
    }
    // The older-years button sits after both lists inside the scrolled column, so it is reached by
    // scrolling to the end.
    if (olderButton) rows->addWidget(olderButton, 0, Qt::AlignHCenter);
    rows->addStretch(1);
    // On a wide window the cards keep a readable width, centred.
    auto* scroll = scrollingColumn(list, readableColumnWidth, page);
    column->addWidget(scroll, 1);
    return page;
}
