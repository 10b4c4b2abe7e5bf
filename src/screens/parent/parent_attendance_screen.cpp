#include "screens/parent/parent_attendance_screen.h"

#include "screens/admin/attendance_register_rows.h"
#include "screens/parent/attendance_schedule_sheet.h"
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
#include "utils/error_log.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/day_switch_row.h"
#include "widgets/empty_state.h"
#include "widgets/error_handler.h"
#include "widgets/floating_action_button.h"
#include "widgets/list_tile.h"
#include "widgets/listen_value.h"
#include "widgets/page_scaffold.h"
#include "widgets/scrolling_column.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const std::optional<QString> wholeSchool = std::nullopt;

bool inSchoolList(QDate day) {
    return DateWindow::schoolLists(Clock::today()).contains(day);
}

} // namespace

ParentAttendanceScreen::ParentAttendanceScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, u"Registro Presenze"_s, context);

    auto* content = new QWidget;
    content->setObjectName(u"attendanceLog"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);
    m_dayRow = new DaySwitchRow(Clock::today(), content);
    column->addWidget(m_dayRow);
    connect(m_dayRow, &DaySwitchRow::dayChanged, this, [this] {
        readDayIfNeeded();
        refresh();
    });
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    column->addLayout(m_rows);
    m_empty = new EmptyState(IconData::material(MaterialIcons::event_note),
                             u"Nessun evento in questa data."_s, QString(), content);
    m_empty->setObjectName(u"noEventsState"_s);
    column->addWidget(m_empty);
    // Room below the last row for the floating button.
    column->addSpacing(72);
    column->addStretch(1);
    scaffold.setBody(scrollingColumn(content));

    m_schedule = new FloatingActionButton(MaterialIcons::add_task, u"Programma Assenza"_s, this);
    m_schedule->setObjectName(u"scheduleAbsenceButton"_s);
    connect(m_schedule, &QPushButton::clicked, this, [this] { runDetached(this, scheduleAbsenceOrExit()); });

    state::ProviderContainer& container = context.container();
    listenValue(container, currentUserProfileProvider, this, &ParentAttendanceScreen::setProfile);
    listenValue(container, supabaseChildrenProvider, this, &ParentAttendanceScreen::setChildren);
    // Every delivery, an unchanged one too: each reload of the list also reads a day outside it again.
    container.listen(supabaseDailyEventsProvider(wholeSchool), this,
                     [this](const state::AsyncValue<QList<DailyEvent>>& events) {
                         if (events.isLoading()) return;
                         if (events.hasValue()) setEvents(events.value());
                         readDayIfNeeded();
                     });
    refresh();
}

QList<ListTile*> ParentAttendanceScreen::rows() const {
    QList<ListTile*> found;
    for (int i = 0; i < m_rows->count(); ++i)
        if (auto* tile = qobject_cast<ListTile*>(m_rows->itemAt(i)->widget())) found.append(tile);
    return found;
}

bool ParentAttendanceScreen::isEmptyShown() const {
    return !m_empty->isHidden();
}

void ParentAttendanceScreen::setEvents(const QList<DailyEvent>& events) {
    m_events = events;
    refresh();
}

void ParentAttendanceScreen::setChildren(const QList<ChildProfile>& children) {
    m_children = children;
    refresh();
}

void ParentAttendanceScreen::setProfile(const std::optional<AppUser>& profile) {
    m_profile = profile;
    refresh();
}

QList<ChildProfile> ParentAttendanceScreen::myChildren() const {
    return attendanceschedule::childrenOf(m_children, m_profile ? m_profile->id : QString());
}

void ParentAttendanceScreen::refresh() {
    const QDate day = m_dayRow->day();
    // Later, not now, as the other lists do.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    QList<DailyEvent> source;
    if (inSchoolList(day))
        source = m_events;
    else if (m_read && m_read->first == day)
        source = m_read->second;
    const QList<ChildProfile> children = myChildren();
    const QList<DailyEvent> shown = attendanceschedule::logOfDay(source, children, day);
    for (const DailyEvent& event : shown)
        m_rows->addWidget(row(event, children));
    m_empty->setVisible(shown.isEmpty());
}

ListTile* ParentAttendanceScreen::row(const DailyEvent& event, const QList<ChildProfile>& children) {
    QString firstName;
    const auto child = std::find_if(children.cbegin(), children.cend(),
                                    [&event](const ChildProfile& c) { return c.id == event.childId; });
    if (child != children.cend()) firstName = child->childInfo.firstName;
    auto* tile = new ListTile(firstName + u" - "_s + EventTypeExtension::displayName(event.type),
                              {event.description}, this);
    tile->setObjectName(u"attendanceRow"_s);
    const attendanceregister::RowMark mark = attendanceregister::movementMark(event);
    tile->setLeadingIcon(mark.icon, mark.color);
    auto* time = themedLabel(event.date.toLocalTime().toString(u"HH:mm"_s),
                             AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark);
    time->setObjectName(u"attendanceTimeLabel"_s);
    tile->setTrailing(time);
    return tile;
}

void ParentAttendanceScreen::readDayIfNeeded() {
    const QDate day = m_dayRow->day();
    // Read again for the same day, it keeps what it shows until the answer.
    if (m_read && m_read->first != day) m_read.reset();
    if (!inSchoolList(day)) runDetached(this, readDay(day));
}

QCoro::Task<> ParentAttendanceScreen::readDay(QDate day) {
    QPointer<ParentAttendanceScreen> self(this);
    state::ProviderContainer& container = m_context.container();
    QList<DailyEvent> events;
    try {
        const std::optional<SignedInSchool> school = co_await signedInSchool(container);
        if (!self || m_dayRow->day() != day || !school) co_return;
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        events = co_await service.getDailyEvents(school->schoolId, DateWindow::day(day));
    } catch (const std::exception& error) {
        // Shown as a day without entries, as a list that never loaded.
        logError(u"Registro del giorno non letto: "_s, error);
    }
    if (!self || m_dayRow->day() != day) co_return;
    m_read = std::make_pair(day, events);
    refresh();
}

QCoro::Task<> ParentAttendanceScreen::scheduleAbsenceOrExit() {
    QPointer<ParentAttendanceScreen> self(this);
    state::ProviderContainer& container = m_context.container();
    const auto profileState = container.read(currentUserProfileProvider);
    if (!profileState.hasValue() || !profileState.value()) co_return;
    const AppUser profile = *profileState.value();
    const auto childrenState = container.read(supabaseChildrenProvider);
    const QList<ChildProfile> children = attendanceschedule::childrenOf(
        childrenState.hasValue() ? childrenState.value() : QList<ChildProfile>{}, profile.id);
    if (children.isEmpty()) {
        Snackbar::show(this, u"Nessun figlio associato al profilo."_s, SnackbarKind::Info,
                       Snackbar::defaultDurationMs);
        co_return;
    }

    auto opening = openSheet<AttendanceScheduleSheet>(this, children, profile);
    const std::optional<DailyEvent> event = co_await std::move(opening);
    if (!self || !event) co_return;
    try {
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        const QString schoolId = profile.schoolId;
        co_await service.insertDailyEvent(schoolId, *event);
    } catch (const std::exception& error) {
        if (self && isVisible()) Snackbar::show(this, ErrorHandler::getMessage(error), SnackbarKind::Error);
        co_return;
    }
    container.invalidate(supabaseDailyEventsProvider);
    if (self && isVisible())
        Snackbar::show(this, u"Evento programmato con successo!"_s, SnackbarKind::Success);
}
