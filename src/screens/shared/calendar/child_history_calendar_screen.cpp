/*
 * Shows one child's diary month by month and keeps it in step with the child's event list. The
 * AsyncBody hands each loaded list to eventsView, which builds the month content once;
 * refreshMonth then redraws the label, grid, counters and summary from monthEvents. monthEvents
 * picks between the shared list and m_olderMonthEvents, which readOlderMonth fills with a detached
 * read of a single month whenever the shown month lies outside the list's window. A listener on
 * the same provider repeats that read on reloads, while changeMonth and selectDay, fed by the step
 * row and the grid, drive the other redraws.
 */
#include "screens/shared/calendar/child_history_calendar_screen.h"

#include "screens/shared/calendar/calendar_page_parts.h"
#include "screens/shared/calendar/daily_summary_panel.h"
#include "screens/shared/calendar/month_counters.h"
#include "screens/shared/calendar/month_grid.h"
#include "services/providers/diary_providers.h"
#include "services/providers/providers.h"
#include "services/rules/child_month_summary.h"
#include "services/rules/date_window.h"
#include "theme/app_theme.h"
#include "theme/surface_style.h"
#include "utils/clock.h"
#include "utils/italian_date.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/error_handler.h"
#include "widgets/page_scaffold.h"
#include "widgets/scrolling_column.h"
#include "widgets/step_switch_row.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// The names follow a Monday-first week. They use MonthGrid::cellGap and equal stretch so each name
// sits over its column of cells.
QWidget* weekdayHeader(QWidget* parent) {
    static const std::array<QString, 7> names{u"Lun"_s, u"Mar"_s, u"Mer"_s, u"Gio"_s,
                                              u"Ven"_s, u"Sab"_s, u"Dom"_s};
    auto* header = new QWidget(parent);
    header->setObjectName(u"weekdayHeader"_s);
    auto* row = rowLayout(header, MonthGrid::cellGap);
    for (const QString& name : names) {
        auto* label =
            themedLabel(name, AppTheme::font(TextStyle::footnote, QFont::Bold), AppTheme::textGrey, header);
        label->setAlignment(Qt::AlignCenter);
        row->addWidget(label, 1);
    }
    return header;
}

// A 10 by 10 label with radius 5 paints as a round dot in the same green or orange that the day
// cells use for their marks.
QWidget* legendEntry(QRgb colour, const QString& text, QWidget* parent) {
    auto* entry = new QWidget(parent);
    auto* row = rowLayout(entry, 6);
    auto* dot = new QLabel(entry);
    dot->setFixedSize(10, 10);
    Style::surface(dot, {.background = AppTheme::color(colour), .radius = 5});
    row->addWidget(dot);
    auto* label = themedLabel(text, AppTheme::font(TextStyle::caption), AppTheme::textGrey, entry);
    row->addWidget(label);
    return entry;
}

// The outcome of one month's read: either the events or the caught exception, so the continuation
// receives a failure as a value rather than as a throw.
struct MonthRead {
    QList<DailyEvent> events;
    std::exception_ptr error;
};

QCoro::Task<MonthRead> readMonth(SupabaseDataService service, QString schoolId, QString childId,
                                 QDate month) {
    // Built step by step: GCC 12 destroys temporaries of a co_await inside a braced initialiser twice.
    const DateWindow days = DateWindow::month(month);
    // Any exception from starting or awaiting the read is captured here; error stays null on
    // success, which is what the continuation tests.
    try {
        auto reading = service.getDailyEvents(schoolId, childId, days);
        QList<DailyEvent> events = co_await std::move(reading);
        co_return MonthRead{std::move(events), {}};
    } catch (...) {
        co_return MonthRead{{}, std::current_exception()};
    }
}

// The old widget is deleted before the new one is appended, so the slot holds one widget at a
// time; current may be null on the first call, and deleting null does nothing.
void replaceIn(QVBoxLayout* slot, QWidget*& current, QWidget* next) {
    delete current;
    current = next;
    slot->addWidget(next);
}

} // namespace

ChildHistoryCalendarScreen::ChildHistoryCalendarScreen(QString childId, const ScreenContext& context,
                                                       QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_childId(std::move(childId)) {
    // The month is kept as its first day, so the 17th of a month is stored as the 1st.
    const QDate today = Clock::today();
    m_month = QDate(today.year(), today.month(), 1);

    // A reload of the list may bring the same rows (the change lay in an older month), and then the body
    // does not build again: the month read for itself is read again on every reload all the same.
    context.container().listen(
        supabaseDailyEventsProvider(std::optional<QString>(m_childId)), this,
        [this](const auto& list) {
            // Only data states count, and only once the content exists; before that, eventsView
            // makes the first read itself.
            if (list.isData() && m_content) readOlderMonth();
        },
        false);

    PageScaffold scaffold(this, u"Storico e Calendario"_s, context);
    // The body builds from the same provider the listener follows, and waitForProfile holds it
    // back while there is no profile.
    m_body = new AsyncBody(
        context, supabaseDailyEventsProvider(std::optional<QString>(m_childId)),
        [this](const QList<DailyEvent>& events, QWidget* shown) { return eventsView(events, shown); },
        {.waitForProfile = true});
    scaffold.setBody(m_body);
}

// The month row's buttons are handed out only while isShown is true, so callers never reach
// widgets of content the body has dropped or replaced.
QToolButton* ChildHistoryCalendarScreen::previousMonthButton() const {
    return isShown() ? m_months->previousButton() : nullptr;
}

QToolButton* ChildHistoryCalendarScreen::nextMonthButton() const {
    return isShown() ? m_months->nextButton() : nullptr;
}

QLabel* ChildHistoryCalendarScreen::monthLabel() const {
    return isShown() ? m_months->label() : nullptr;
}

// m_content is a QPointer, so it reads null once its widget is deleted; comparing it with the
// body's current view also excludes a loading or error view shown in its place.
bool ChildHistoryCalendarScreen::isShown() const {
    return m_content && m_body && m_body->view() == m_content;
}

// A null shown means no content is on screen, so it must be built. m_events is stored first
// because refreshMonth reads it through monthEvents.
QWidget* ChildHistoryCalendarScreen::eventsView(const QList<DailyEvent>& events, QWidget* shown) {
    m_events = events;
    // The month stays while the list reloads; after an error or a sign-out it is made again.
    if (!shown) m_content = buildContent();
    refreshMonth();
    // A fresh month reads what it shows; later reloads are the listener's.
    if (!shown) readOlderMonth();
    return m_content;
}

// Every part stored here lives inside holder and dies with it, so other methods check m_content
// before touching them.
QWidget* ChildHistoryCalendarScreen::buildContent() {
    // On a wide window the month keeps a readable width, centred, instead of stretching its cells.
    auto* holder = new QWidget;
    holder->setObjectName(u"historyContentHolder"_s);
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(holder);
    content->setObjectName(u"historyContent"_s);
    content->setMaximumWidth(readableColumnWidth);
    centring->addWidget(content);
    auto* column = columnLayout(content, 12, {16, 12, 16, 0});

    // The row's stepped signal passes its delta straight into changeMonth.
    m_months = monthSwitchRow(u"monthLabel"_s, {.text = TextStyle::title, .weight = -1}, content);
    column->addWidget(m_months);
    connect(m_months, &StepSwitchRow::stepped, this, &ChildHistoryCalendarScreen::changeMonth);

    column->addWidget(weekdayHeader(content));
    m_grid = new MonthGrid(content);
    connect(m_grid, &MonthGrid::daySelected, this, &ChildHistoryCalendarScreen::selectDay);
    column->addWidget(m_grid);

    // The counters slot starts empty; refreshMonth fills it and replaces its row on each refresh.
    m_countersSlot = new QVBoxLayout;
    column->addLayout(m_countersSlot);

    auto* legend = new QHBoxLayout;
    legend->addStretch(1);
    legend->addWidget(legendEntry(Palette::green500, u"Presenza"_s, content));
    legend->addSpacing(16);
    legend->addWidget(legendEntry(Palette::orange500, u"Eventi (Pappa, Nanna...)"_s, content));
    legend->addStretch(1);
    column->addLayout(legend);

    // summaryArea has no parent until setWidget gives it to the scroll area. Its layout ends with
    // a stretch, and refreshSummary inserts at index 0 so the summary sits at the top, above that
    // stretch.
    auto* summaryArea = new QWidget;
    m_summarySlot = new QVBoxLayout(summaryArea);
    m_summarySlot->setContentsMargins(0, 0, 0, 16);
    m_summarySlot->addStretch(1);
    auto* scroll = new QScrollArea(content);
    scroll->setObjectName(u"summaryScrollArea"_s);
    scroll->setAccessibleName(u"Riepilogo"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(summaryArea);
    column->addWidget(scroll, 1);
    return holder;
}

void ChildHistoryCalendarScreen::refreshMonth() {
    if (!m_content) return;
    // Shows the month name and year in upper case.
    m_months->setText(ItalianDate::format(m_month, u"MMMM yyyy"_s).toUpper());
    m_grid->setMonth(m_month, monthEvents());
    // setMonth builds fresh unselected cells, so the selection must be applied again after it.
    m_grid->setSelectedDay(m_selectedDay);
    replaceIn(m_countersSlot, m_counters,
              calendarView::buildCountersRow(calendarView::monthCounters(monthEvents(), m_month)));
    refreshSummary();
}

// An existing DailySummaryPanel is updated in place. qobject_cast gives null when m_summary is the
// hint note or null, and then a new widget replaces it.
void ChildHistoryCalendarScreen::refreshSummary() {
    QWidget* next = nullptr;
    if (m_selectedDay) {
        // A day's summary stays: a reload keeps the rows of the entries that did not change.
        auto* summary = qobject_cast<calendarView::DailySummaryPanel*>(m_summary);
        if (summary) {
            summary->setDay(monthEvents(), *m_selectedDay);
            return;
        }
        summary = new calendarView::DailySummaryPanel;
        summary->setDay(monthEvents(), *m_selectedDay);
        next = summary;
    } else {
        next = centredNote(u"\n\nSeleziona un giorno per vedere il resoconto."_s, u"selectDayHintLabel"_s);
    }
    // The old summary or hint is removed before the new one goes in at index 0, ahead of the
    // slot's stretch.
    delete m_summary;
    m_summary = next;
    m_summarySlot->insertWidget(0, next);
}

// The old month's own rows are cleared before the redraw. Without this, the new month would
// briefly draw the previous month's rows; instead it shows no marks until readOlderMonth delivers,
// unless it lies in the list.
void ChildHistoryCalendarScreen::changeMonth(int delta) {
    m_month = calendarView::shiftMonth(m_month, delta);
    m_selectedDay.reset();
    m_olderMonthEvents.clear();
    refreshMonth();
    readOlderMonth();
}

// A month counts as listed only when the child list's window for today contains the month's whole
// window; any other month is read on its own.
bool ChildHistoryCalendarScreen::monthInList() const {
    return DateWindow::childList(Clock::today()).contains(DateWindow::month(m_month));
}

// The returned reference points into a member and follows whichever list is replaced next.
const QList<DailyEvent>& ChildHistoryCalendarScreen::monthEvents() const {
    return monthInList() ? m_events : m_olderMonthEvents;
}

// Without a signed-in profile there is no school id, so no read is made. The captured month lets a
// result that arrives after the user changed month be dropped. On an error, m_olderMonthEvents
// keeps its previous rows.
void ChildHistoryCalendarScreen::readOlderMonth() {
    if (monthInList()) return;
    const auto profile = m_context.container().read(currentUserProfileProvider);
    if (!profile.hasValue() || !profile.value()) return;
    const QDate month = m_month;
    auto read = readMonth(m_context.container().read(supabaseDataServiceProvider), profile.value()->schoolId,
                          m_childId, month);
    runDetached(this, std::move(read), [this, month](MonthRead result) {
        if (month != m_month) return; // the user moved on meanwhile
        if (result.error) {
            ErrorHandler::showError(this, result.error, u"Errore nel caricamento del mese: "_s);
            return;
        }
        m_olderMonthEvents = std::move(result.events);
        refreshMonth();
    });
}

// The day is recorded even before the content exists, so refreshMonth selects it once the content
// is built.
void ChildHistoryCalendarScreen::selectDay(QDate day) {
    m_selectedDay = day;
    if (!m_content) return;
    m_grid->setSelectedDay(m_selectedDay);
    refreshSummary();
}
