/*
 * Shows one day of the parent's children's attendance entries and lets the parent schedule new
 * absences. Each day switch replaces the body with an AsyncBody over the children joined with one
 * of two sources: the school's diary list when the day falls within it, or otherwise that day's
 * movements read on their own. The signed-in profile narrows the children shown and rebuilds the
 * body when it changes. Scheduling reads the profile and children already loaded, opens the sheet
 * and writes the entry, reusing a kept entry when an identical earlier send got no answer, then
 * reloads both diary sources on success.
 */
#include "screens/parent/parent_attendance_screen.h"

#include "screens/parent/attendance_schedule_sheet.h"
#include "screens/shared/attendance/attendance_register_rows.h"
#include "services/data/unanswered_sends.h"
#include "services/providers/diary_providers.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/attendance_schedule.h"
#include "services/rules/date_window.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/day_switch_row.h"
#include "widgets/empty_state.h"
#include "widgets/error_handler.h"
#include "widgets/floating_action_button.h"
#include "widgets/list_tile.h"
#include "widgets/listen_value.h"
#include "widgets/page_scaffold.h"
#include "widgets/press_once.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// The single nullopt key for the school-wide list, shared by the constructor's listen and every
// body, so both refer to the same provider entry.
const std::optional<QString> wholeSchool = std::nullopt;

// Takes today's date at each call, so the window moves for a screen left open across midnight.
bool inSchoolList(QDate day) {
    return DateWindow::schoolLists(Clock::today()).contains(day);
}

// Entries scheduled whose send got no answer: the same choices scheduled again are sent as that entry
// (its id and moment), stored once. The sheet closes at the press, so they are kept by what was chosen.
UnansweredSends<DailyEvent>& unansweredSchedules() {
    // A function-local static, so kept entries outlive the screen and a schedule retried after
    // reopening the page is still matched.
    static UnansweredSends<DailyEvent> entries;
    return entries;
}

// The key joins every chosen field with a control character so that fields cannot run into each
// other. Two choices match only when all fields are equal, including the moment to the
// millisecond.
QString chosen(const DailyEvent& event) {
    return QStringList{event.authorId,         event.childId.value_or(QString()),
                       storedName(event.type), event.title,
                       event.description,      event.date.toString(Qt::ISODateWithMs)}
        .join(QChar(0x1f));
}

QWidget* noEvents() {
    return emptyState(MaterialIcons::event_note, u"Nessun evento in questa data."_s, {}, u"noEventsState"_s);
}

} // namespace

ParentAttendanceScreen::ParentAttendanceScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, u"Registro Presenze"_s, context);

    auto* content = new QWidget;
    content->setObjectName(u"attendanceLog"_s);
    auto* column = columnLayout(content, 12, {16, 12, 16, 16});
    m_dayRow = new DaySwitchRow(Clock::today(), content);
    column->addWidget(m_dayRow);
    connect(m_dayRow, &DaySwitchRow::dayChanged, this, &ParentAttendanceScreen::showDay);
    m_slot = new QVBoxLayout;
    m_slot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_slot);
    // Room below the last row for the floating button.
    column->addSpacing(72);
    column->addStretch(1);
    scaffold.setBody(scrollingColumn(content));

    m_schedule = new FloatingActionButton(MaterialIcons::add_task, u"Programma Assenza"_s, this);
    m_schedule->setObjectName(u"scheduleAbsenceButton"_s);
    writeOnPress(m_schedule, this, [this] { return scheduleAbsenceOrExit(); });

    state::ProviderContainer& container = context.container();
    // The profile only decides whose children are shown: it never holds the page back.
    listenValue(container, currentUserProfileProvider, this, &ParentAttendanceScreen::setProfile);
    // An earlier day is read again whenever the school's list reloads (the minute's refresh, a write).
    container.listen(supabaseDailyEventsProvider(wholeSchool), this,
                     [this](const state::AsyncValue<QList<DailyEvent>>& events) {
                         // Worked case: while yesterday is shown, the school list reloads, and
                         // once it has settled, yesterday's movements are invalidated and read
                         // again. Today or a future day needs nothing because its body already
                         // follows the school list; an unset day is skipped.
                         if (events.isLoading() || m_bodyDay == QDate() || inSchoolList(m_bodyDay)) return;
                         m_context.container().invalidate(supabaseSchoolDayMovementsProvider, m_bodyDay);
                     });
    showDay();
}

QList<ListTile*> ParentAttendanceScreen::rows() const {
    return m_body && m_body->view() ? m_body->view()->findChildren<ListTile*>(u"attendanceRow"_s)
                                    : QList<ListTile*>();
}

bool ParentAttendanceScreen::isEmptyShown() const {
    const EmptyState* empty =
        m_body && m_body->view() ? m_body->view()->findChild<EmptyState*>(u"noEventsState"_s) : nullptr;
    return empty && !empty->isHidden();
}

void ParentAttendanceScreen::setProfile(const std::optional<AppUser>& profile) {
    // An unchanged profile, as on a repeated emission, leaves the body alone; a change rebuilds it
    // so the children shown follow the new profile.
    if (profile == m_profile) return;
    m_profile = profile;
    if (m_body) m_body->rebuild();
}

void ParentAttendanceScreen::showDay() {
    const QDate day = m_dayRow->day();
    // The old body is hidden at once so two days never show together; its deletion waits for the
    // event loop.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    // Recorded before the new body is made, so the school-list listener knows which earlier day to
    // read again.
    m_bodyDay = day;
    const auto build = [this, day](const QList<DailyEvent>& events, const QList<ChildProfile>& children,
                                   QWidget* shown) { return dayView(events, children, day, shown); };
    const AsyncBodyOptions options{
        .error = AsyncBody::errorCard(u"Impossibile caricare il registro di questo giorno."_s)};
    // The school's list holds today and the year ahead; an earlier day is read for itself.
    if (inSchoolList(day))
        m_body = new AsyncBody(m_context,
                               watchAll(supabaseDailyEventsProvider(wholeSchool), supabaseChildrenProvider),
                               build, options);
    else
        m_body = new AsyncBody(m_context,
                               watchAll(supabaseSchoolDayMovementsProvider(day), supabaseChildrenProvider),
                               build, options);
    m_body->setObjectName(u"attendanceDayBody"_s);
    m_slot->addWidget(m_body);
}

QWidget* ParentAttendanceScreen::dayView(const QList<DailyEvent>& events,
                                         const QList<ChildProfile>& allChildren, QDate day, QWidget* shown) {
    const QList<ChildProfile> children =
        attendanceSchedule::childrenOf(allChildren, m_profile ? m_profile->id : QString());
    QList<LogRow> log;
    for (const DailyEvent& event : attendanceSchedule::logOfDay(events, children, day)) {
        // Each entry is paired with its child's first name; an entry whose child is not among the
        // parent's children gets an empty name.
        const auto child = std::find_if(children.cbegin(), children.cend(),
                                        [&event](const ChildProfile& c) { return c.id == event.childId; });
        log.append({event, child != children.cend() ? child->childInfo.firstName : QString()});
    }
    // A reload of the day keeps the rows of the entries that did not change.
    if (keepList(m_log, shown, log)) return shown;
    // m_log is a QPointer, so the list of a replaced day reads as null and is never kept for the
    // new one.
    m_log = new SearchableList<LogRow>({.id = [](const LogRow& entry) { return entry.event.id; },
                                        .makeRow = [](const LogRow& entry) { return row(entry); },
                                        .look = {.empty = noEvents}});
    m_log->setItems(log);
    return m_log;
}

ListTile* ParentAttendanceScreen::row(const LogRow& entry) {
    const DailyEvent& event = entry.event;
    auto* tile = new ListTile(entry.firstName + u" - "_s + EventTypeExtension::displayName(event.type),
                              {event.description});
    tile->setObjectName(u"attendanceRow"_s);
    const attendanceRegister::RowMark mark = attendanceRegister::movementMark(event);
    tile->setLeadingIcon(mark.icon, mark.color);
    auto* time = themedLabel(event.date.toLocalTime().toString(u"HH:mm"_s),
                             AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark);
    time->setObjectName(u"attendanceTimeLabel"_s);
    tile->setTrailing(time);
    return tile;
}

QCoro::Task<> ParentAttendanceScreen::scheduleAbsenceOrExit() {
    QPointer<ParentAttendanceScreen> self(this);
    state::ProviderContainer& container = m_context.container();
    // Only values already loaded are read, without waiting. With no profile the press does
    // nothing, and children not loaded yet count as none, which shows the no-children notice.
    const auto profileState = container.read(currentUserProfileProvider);
    if (!profileState.hasValue() || !profileState.value()) co_return;
    const AppUser profile = *profileState.value();
    const auto childrenState = container.read(supabaseChildrenProvider);
    const QList<ChildProfile> children = attendanceSchedule::childrenOf(
        childrenState.hasValue() ? childrenState.value() : QList<ChildProfile>{}, profile.id);
    if (children.isEmpty()) {
        Snackbar::show(this, u"Nessun figlio associato al profilo."_s, SnackbarKind::Info,
                       Snackbar::defaultDurationMs);
        co_return;
    }

    auto opening = openSheet<AttendanceScheduleSheet>(this, children, profile);
    const std::optional<DailyEvent> event = co_await std::move(opening);
    if (!self || !event) co_return;
    // The scheduled moment is part of what was chosen: a kept entry is always this one.
    const DailyEvent entry = unansweredSchedules().kept(chosen(*event)).value_or(*event);
    std::exception_ptr failure;
    try {
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        const QString schoolId = profile.schoolId;
        co_await service.insertDailyEvent(schoolId, entry);
    } catch (...) {
        failure = std::current_exception();
    }
    // Recorded after every attempt, success or failure, under the key of the entry actually sent.
    unansweredSchedules().rememberAnswer(chosen(entry), entry, failure);
    if (failure) {
        // The report is skipped when the screen is gone or hidden; the kept entry still lets a
        // later try reuse it.
        if (self && isVisible()) Snackbar::show(this, ErrorHandler::getMessage(failure), SnackbarKind::Error);
        co_return;
    }
    // Both the school list and every day read on its own are reloaded, since the new entry may
    // fall in either.
    container.invalidate(supabaseDailyEventsProvider);
    container.invalidate(supabaseSchoolDayMovementsProvider);
    if (self && isVisible())
        Snackbar::show(this, u"Evento programmato con successo!"_s, SnackbarKind::Success);
}
