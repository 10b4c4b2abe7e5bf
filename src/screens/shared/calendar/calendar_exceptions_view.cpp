#include "screens/shared/calendar/calendar_exceptions_view.h"

#include "screens/shared/calendar/calendar_event_card.h"
#include "screens/shared/calendar/calendar_page_parts.h"
#include "services/providers/calendar_providers.h"
#include "services/providers/providers.h"
#include "services/rules/calendar_exception_texts.h"
#include "services/rules/group_consecutive_events.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/error_handler.h"
#include "widgets/premium_card.h"
#include "widgets/scrolling_column.h"
#include "widgets/themed_label.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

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
    : CalendarExceptionsView(context, std::make_shared<OlderYears>(), nullptr, parent) {}

CalendarExceptionsView::CalendarExceptionsView(const ScreenContext& context, ListLook look, QWidget* parent)
    : CalendarExceptionsView(context, std::make_shared<OlderYears>(),
                             std::make_shared<const ListLook>(std::move(look)), parent) {}

CalendarExceptionsView::CalendarExceptionsView(const ScreenContext& context,
                                               std::shared_ptr<OlderYears> older,
                                               std::shared_ptr<const ListLook> look, QWidget* parent)
    : AsyncBody(
          context, supabaseSchoolCalendarProvider,
          [this, older, look](const QList<SchoolCalendarEvent>& exceptions) {
              return build(*older, look ? *look : ListLook{}, exceptions);
          },
          {.waitForProfile = look != nullptr}, parent)
    , m_context(context)
    , m_older(std::move(older)) {
    setObjectName(u"calendarExceptionsView"_s);
}

QWidget* CalendarExceptionsView::build(const OlderYears& older, const ListLook& look,
                                       const QList<SchoolCalendarEvent>& exceptions) {
    const QDate oldest =
        older.oldestShown.isValid() ? older.oldestShown : DateWindow::fromSchoolYear(Clock::today()).first;
    const DateWindow before = DateWindow::schoolYear(oldest.addDays(-1));
    auto* button =
        new QPushButton(u"Mostra l'anno scolastico %1/%2"_s.arg(before.first.year()).arg(before.last.year()));
    button->setObjectName(u"olderYearButton"_s);
    Style::button(button, ButtonVariant::outlined);
    button->setEnabled(!older.reading);
    connect(button, &QPushButton::clicked, this, [this] { runDetached(this, readOlderYear()); });
    // A run of days crossing into a school year read later may come twice: once is enough.
    QList<SchoolCalendarEvent> all = exceptions;
    for (const SchoolCalendarEvent& earlier : older.exceptions)
        if (std::none_of(all.cbegin(), all.cend(), [&](const auto& e) { return e.id == earlier.id; }))
            all.append(earlier);
    return buildExceptions(all, button, look);
}

QCoro::Task<> CalendarExceptionsView::readOlderYear() {
    const std::shared_ptr<OlderYears> older = m_older;
    if (older->reading) co_return;
    QPointer<CalendarExceptionsView> self(this);
    state::ProviderContainer& container = m_context.container();
    const auto profile = container.read(currentUserProfileProvider);
    const std::optional<AppUser>* user = profile.valueOrNull();
    if (!user || !*user) co_return;
    const QString schoolId = (*user)->schoolId;
    const QDate oldest =
        older->oldestShown.isValid() ? older->oldestShown : DateWindow::fromSchoolYear(Clock::today()).first;
    const DateWindow year = DateWindow::schoolYear(oldest.addDays(-1));
    older->reading = true;
    QList<SchoolCalendarEvent> read;
    try {
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        auto reading = service.getSchoolCalendarEvents(schoolId, year);
        read = co_await std::move(reading);
    } catch (const std::exception& error) {
        older->reading = false;
        if (self) ErrorHandler::showError(this, error, u"Errore: "_s);
        co_return;
    }
    older->reading = false;
    if (!self) co_return;
    older->exceptions += read;
    older->oldestShown = year.first;
    // Drawn again with what was read: the school's list itself has not changed, so the body would not
    // build on its own.
    rebuild();
}

void CalendarExceptionsView::reload() {
    m_context.container().invalidate(supabaseSchoolCalendarProvider);
    if (m_older->oldestShown.isValid()) runDetached(this, readOlderYearsAgain());
}

QCoro::Task<> CalendarExceptionsView::readOlderYearsAgain() {
    const std::shared_ptr<OlderYears> older = m_older;
    QPointer<CalendarExceptionsView> self(this);
    state::ProviderContainer& container = m_context.container();
    const auto profile = container.read(currentUserProfileProvider);
    const std::optional<AppUser>* user = profile.valueOrNull();
    if (!user || !*user) co_return;
    const QString schoolId = (*user)->schoolId;
    const QDate since = older->oldestShown;
    const DateWindow years{since, DateWindow::fromSchoolYear(Clock::today()).first.addDays(-1)};
    QList<SchoolCalendarEvent> read;
    try {
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        auto reading = service.getSchoolCalendarEvents(schoolId, years);
        read = co_await std::move(reading);
    } catch (const std::exception& error) {
        if (self) ErrorHandler::showError(this, error, u"Errore: "_s);
        co_return;
    }
    // An older year read meanwhile starts its own span: this answer no longer fits it.
    if (!self || older->oldestShown != since) co_return;
    older->exceptions = read;
    rebuild();
}

QWidget* CalendarExceptionsView::buildExceptions(const QList<SchoolCalendarEvent>& exceptions,
                                                 QWidget* olderButton, const ListLook& look) {
    const QList<calendarview::CalendarRun> runs = calendarview::groupConsecutiveRuns(exceptions);
    QList<SchoolCalendarEvent> entries;
    for (const calendarview::CalendarRun& run : runs)
        entries.append(run.entry);
    const calendarview::ExceptionTimeline timeline = calendarview::splitByToday(entries, Clock::today());
    // Entries are told apart by their first row's id: the card of an entry is made with its rows.
    const auto cardFor = [&runs, &look](const SchoolCalendarEvent& entry, QWidget* parent) -> PremiumCard* {
        if (!look.card) return calendarview::buildEventCard(entry, parent);
        const auto run = std::find_if(runs.cbegin(), runs.cend(),
                                      [&entry](const auto& r) { return r.entry.id == entry.id; });
        return look.card(run != runs.cend() ? *run : calendarview::CalendarRun{entry, {entry}}, parent);
    };

    auto* page = new QWidget;
    page->setObjectName(u"exceptionsPage"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (look.infoStrip)
        column->addWidget(calendarview::infoStrip(u"Elenco di chiusure per festività, uscite anticipate o "
                                                  "orari ridotti che sovrascrivono l'orario standard."_s,
                                                  page));
    if (entries.isEmpty()) {
        auto* empty = calendarview::centredText(u"Nessuna eccezione in calendario."_s,
                                                AppTheme::color(AppTheme::textGrey));
        empty->setObjectName(u"noExceptionsLabel"_s);
        column->addWidget(empty, 1);
        if (olderButton) column->addWidget(olderButton, 0, Qt::AlignHCenter);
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
            rows->addWidget(cardFor(entry, list));
    }
    if (!timeline.past.isEmpty()) {
        const int gap = timeline.upcoming.isEmpty() ? 0 : pastHeadingGap;
        rows->addWidget(heading(u"Cronologia eventi passati"_s, AppTheme::color(AppTheme::textGrey),
                                u"pastHeading"_s, gap));
        for (const SchoolCalendarEvent& entry : timeline.past) {
            PremiumCard* card = cardFor(entry, list);
            auto* fade = new QGraphicsOpacityEffect(card);
            fade->setOpacity(pastOpacity);
            card->setGraphicsEffect(fade);
            card->setProperty("past", true);
            rows->addWidget(card);
        }
    }
    if (olderButton) rows->addWidget(olderButton, 0, Qt::AlignHCenter);
    rows->addStretch(1);
    // On a wide window the cards keep a readable width, centred.
    auto* scroll = scrollingColumn(list, readableColumnWidth, page);
    column->addWidget(scroll, 1);
    return page;
}
