/*
 * Shows the register: a live card counting who is in the building now, and two tabs with the
 * movements of the day on show. The counts come from two subscriptions that always follow today:
 * today's child movements and the school's educator records. recount turns these into "present
 * now" sets and rebuilds the tabs only when a set changes. Each tab is an AsyncBody for the chosen
 * day. showDay replaces both tabs on a day change, and the staff tab is built lazily by showStaff.
 * A timer calls tick, which handles midnight and asks the providers to read again.
 */
#include "screens/admin/admin_attendance_screen.h"

#include "screens/admin/attendance_summary_card.h"
#include "screens/shared/attendance/attendance_register_rows.h"
#include "services/providers/attendance_providers.h"
#include "services/providers/diary_providers.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/rules/attendance_register.h"
#include "services/rules/child_presence.h"
#include "services/rules/date_window.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/chip_group.h"
#include "widgets/count_tab_bar.h"
#include "widgets/day_switch_row.h"
#include "widgets/empty_state.h"
#include "widgets/icon_button.h"
#include "widgets/list_tile.h"
#include "widgets/listen_value.h"
#include "widgets/page_scaffold.h"
#include "widgets/progress_circle.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/text_field.h" // complete type for the list's QPointer member
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Loading and failure sit a little below the bars, not in the middle of an empty page.
QWidget* belowGap(QWidget* content) {
    // The 100 px top margin and the stretch below keep the spinner or the error near the top of
    // the tab.
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(16, 100, 16, 16);
    column->addWidget(content, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return holder;
}

// There is no error prefix, and the error view ignores the retry callback it is given; only the
// red message appears.
AsyncBodyOptions tabOptions() {
    return {.errorPrefix = QString(),
            .loading = [] { return belowGap(new ProgressCircle(36)); },
            .error =
                [](const QString& text, std::function<void()>) {
                    auto* label = wrappedLabel(text, AppTheme::bodyLarge(), AppTheme::color(Palette::red500));
                    label->setObjectName(u"tabErrorLabel"_s);
                    label->setAlignment(Qt::AlignCenter);
                    return belowGap(label);
                }};
}

// Both tabs use the same object name for their empty state; only the icon and text differ.
QWidget* emptyTab(char32_t icon, const QString& text) {
    return emptyState(icon, text, {}, u"registerEmptyState"_s);
}

// One row of a tab: the record, its person's name, and whether that person is in the building now.
template <typename Record> struct RegisterItem {
    Record record;
    QString name;
    // This is true only when the day on show is today and the person is in the current "present"
    // set.
    bool inBuilding = false;
    bool operator==(const RegisterItem&) const = default;
};

// The tab's rows, made as they scroll into view; the list on screen is kept, so a reading that changes
// nothing rebuilds nothing and a changed row is made again alone.
template <typename Record>
QWidget* registerRows(QWidget* shown, const QList<RegisterItem<Record>>& items,
                      ListTile* (*makeRow)(const Record&, const QString&, bool, QWidget*)) {
    using List = SearchableList<RegisterItem<Record>>;
    // The shown widget may be the loading, error or empty view. In that case the cast fails and a
    // fresh list is made; otherwise the existing list only receives the new items.
    auto* list = dynamic_cast<List*>(shown);
    if (!list) {
        // Rows are matched across readings by the record's id. Because items compare with the
        // defaulted operator==, a change in the name or the in-building flag also makes that row
        // again.
        list = new List({.id = [](const RegisterItem<Record>& item) { return item.record.id; },
                         .makeRow = [makeRow](const RegisterItem<Record>& item) -> QWidget* {
                             return makeRow(item.record, item.name, item.inBuilding, nullptr);
                         },
                         // A row is about a tenth of a window: the first screen and the next.
                         .look = {.ownScroll = true, .batch = 15}});
        list->setContentsMargins(16, 8, 16, 24);
    }
    list->setItems(items);
    return list;
}

} // namespace

// The shown day and the followed day both start at today, so the staff tab first reads the
// school's list.
AdminAttendanceScreen::AdminAttendanceScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_day(Clock::today())
    , m_today(m_day) {
    PageScaffold scaffold(this, u"Registro Presenze"_s, context);
    m_refresh = iconButton(MaterialIcons::refresh, u"Aggiorna"_s, AppTheme::color(AppTheme::textDark), 24,
                           scaffold.bar());
    m_refresh->setObjectName(u"refreshButton"_s);
    connect(m_refresh, &QToolButton::clicked, this, &AdminAttendanceScreen::refresh);
    scaffold.bar()->addAction(m_refresh);
    // F5 runs the same refresh as the toolbar button.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &AdminAttendanceScreen::refresh);

    m_tabs = centredTabs(scaffold.column(), {u"Bambini"_s, u"Staff"_s}, u"registerTabBar"_s, this);
    m_tabs->setTabIcon(0, UniversalIcon::toIcon(MaterialIcons::face, AppTheme::color(AppTheme::primary), 20));
    m_tabs->setTabIcon(1,
                       UniversalIcon::toIcon(MaterialIcons::badge, AppTheme::color(AppTheme::primary), 20));

    // On a wide window the register keeps a readable width, centred.
    auto* holder = new QWidget(this);
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(holder);
    content->setMaximumWidth(readableColumnWidth);
    centring->addWidget(content);
    auto* column = columnLayout(content, 8, {0, 12, 0, 0});

    m_summary = new AttendanceSummaryCard(content);
    auto* summaryRow = new QHBoxLayout;
    summaryRow->setContentsMargins(16, 0, 16, 0);
    summaryRow->addWidget(m_summary);
    column->addLayout(summaryRow);

    auto* dateBar = new QHBoxLayout;
    dateBar->setContentsMargins(16, 0, 16, 0);
    m_daySwitch = new DaySwitchRow(
        m_day, content, {.text = TextStyle::title, .weight = -1, .icon = MaterialIcons::calendar_today});
    dateBar->addWidget(m_daySwitch);
    column->addLayout(dateBar);
    // Picking a day in the switch only moves m_day; showDay then replaces the tabs.
    connect(m_daySwitch, &DaySwitchRow::dayChanged, this, [this](QDate day) {
        m_day = day;
        showDay();
    });

    auto* filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(16, 0, 16, 0);
    m_filter = new Chip(QString(), content);
    m_filter->setObjectName(u"presentOnlyChip"_s);
    filterRow->addStretch(1);
    filterRow->addWidget(m_filter);
    column->addLayout(filterRow);
    connect(m_filter, &Chip::toggled, this, &AdminAttendanceScreen::setShowOnlyPresent);

    m_stack = new QStackedWidget(content);
    auto* childrenPage = new QWidget(m_stack);
    m_childrenSlot = new QVBoxLayout(childrenPage);
    m_childrenSlot->setContentsMargins(0, 0, 0, 0);
    auto* staffPage = new QWidget(m_stack);
    m_staffSlot = new QVBoxLayout(staffPage);
    m_staffSlot->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(childrenPage);
    m_stack->addWidget(staffPage);
    column->addWidget(m_stack, 1);
    // The stack follows the tab bar. The second handler builds the staff tab the first time index
    // 1 is shown; later it returns at once.
    connect(m_tabs, &QTabBar::currentChanged, m_stack, &QStackedWidget::setCurrentIndex);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index == 1) showStaff();
    });
    scaffold.setBody(holder);

    state::ProviderContainer& container = context.container();
    listenValue(container, supabaseChildrenProvider, this, &AdminAttendanceScreen::setChildren);
    listenValue(container, supabaseEducatorsProvider, this, &AdminAttendanceScreen::setEducators);
    // This subscribes to today's movements for the counts, separately from the children tab, which
    // may show another day.
    followToday();
    // Every arrival counts again, also of equal rows: "now" has moved since the last one.
    container.listen(supabaseAllEducatorAttendanceProvider, this, [this](const auto& records) {
        // Readings without a value are skipped, so the last good records keep counting.
        if (!records.hasValue()) return;
        m_todayRecords = records.value();
        recount();
    });

    m_timer = new QTimer(this);
    m_timer->setInterval(refreshIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &AdminAttendanceScreen::tick);
    m_timer->start();

    // The bodies do not exist yet, so rebuildTabs skips them. Here the call only sets the chip's
    // text and icon; showDay then creates the children tab, and recount fills the card.
    setShowOnlyPresent(false);
    showDay();
    recount();
}

// The children list supplies both the card's total and the names in the rows, so it needs a
// recount and a rebuild.
void AdminAttendanceScreen::setChildren(const QList<ChildProfile>& children) {
    m_children = children;
    recount();
    rebuildTabs();
}

void AdminAttendanceScreen::setEducators(const QList<EducatorProfile>& educators) {
    m_educators = educators;
    recount();
    rebuildTabs();
}

// Presence is measured at the current time against today's lists, whatever day is on show. The
// card is updated on every call; for example, with 3 children present and 20 listed it shows 3 of
// 20. The tabs are rebuilt only when either present set differs from the last one.
void AdminAttendanceScreen::recount() {
    const QDateTime now = Clock::now();
    const QSet<QString> children = presence::childrenInBuilding(m_todayEvents, now);
    const QSet<QString> educators = attendanceRegister::educatorsInBuilding(m_todayRecords, now);
    m_summary->setCounts(int(children.size()), int(m_children.size()), int(educators.size()),
                         int(m_educators.size()));
    if (children == m_presentChildren && educators == m_presentEducators) return;
    m_presentChildren = children;
    m_presentEducators = educators;
    // The marks and the filter follow who is in now.
    rebuildTabs();
}

// Either body may be null: during construction, before the staff tab is first shown, or after
// showDay has retired it.
void AdminAttendanceScreen::rebuildTabs() {
    if (m_childrenBody) m_childrenBody->rebuild();
    if (m_staffBody) m_staffBody->rebuild();
}

// The previous day's subscription is cancelled first, so a late arrival for yesterday cannot
// overwrite the new day's events.
void AdminAttendanceScreen::followToday() {
    m_today = Clock::today();
    m_todayMovements.cancel();
    m_todayMovements = m_context.container().listen(supabaseSchoolDayMovementsProvider(m_today), this,
                                                    [this](const auto& events) {
                                                        if (!events.hasValue()) return;
                                                        m_todayEvents = events.value();
                                                        recount();
                                                    });
}

void AdminAttendanceScreen::stepDay(int days) {
    m_day = m_day.addDays(days);
    showDay();
}

QToolButton* AdminAttendanceScreen::previousDayButton() const {
    return m_daySwitch->previousButton();
}

QToolButton* AdminAttendanceScreen::nextDayButton() const {
    return m_daySwitch->nextButton();
}

QLabel* AdminAttendanceScreen::dateLabel() const {
    return m_daySwitch->label();
}

void AdminAttendanceScreen::setShowOnlyPresent(bool only) {
    m_onlyPresent = only;
    // Setting the chip emits toggled and calls this again with the same value. That second call
    // finds the chip already matching, so the loop stops after one round.
    if (m_filter->isChecked() != only) m_filter->setChecked(only);
    const QString text = only ? u"Solo Presenti Ora in Struttura"_s : u"Tutti i Movimenti del Giorno"_s;
    m_filter->setText(text);
    m_filter->setAccessibleName(text);
    m_filter->setIconData(IconData::material(only ? MaterialIcons::person_pin : MaterialIcons::history));
    rebuildTabs();
}

// The old bodies are hidden at once so they leave the page now; they are deleted once control
// returns to the event loop. The staff body stays null unless its tab is the current one.
void AdminAttendanceScreen::showDay() {
    m_daySwitch->setDay(m_day);
    const auto retire = [](AsyncBody*& body) {
        if (!body) return;
        body->hide();
        body->deleteLater();
        body = nullptr;
    };
    retire(m_childrenBody);
    retire(m_staffBody);
    const auto movements = [this](const QList<DailyEvent>& events, QWidget* shown) {
        return buildMovements(events, shown);
    };
    m_childrenBody =
        new AsyncBody(m_context, supabaseSchoolDayMovementsProvider(m_day), movements, tabOptions());
    m_childrenBody->setObjectName(u"childrenTab"_s);
    m_childrenSlot->addWidget(m_childrenBody);
    // The staff's rows are made once their tab is shown.
    if (m_stack->currentIndex() == 1) showStaff();
}

// This does nothing while a staff body exists, so repeated tab switches keep the same one.
void AdminAttendanceScreen::showStaff() {
    if (m_staffBody) return;
    const auto records = [this](const QList<AttendanceRecord>& list, QWidget* shown) {
        return buildClockRecords(list, shown);
    };
    // Today's staff records are the school's list, which the counts read too.
    if (m_day == m_today)
        m_staffBody = new AsyncBody(m_context, supabaseAllEducatorAttendanceProvider, records, tabOptions());
    else
        m_staffBody =
            new AsyncBody(m_context, supabaseDayEducatorAttendanceProvider(m_day), records, tabOptions());
    m_staffBody->setObjectName(u"staffTab"_s);
    m_staffSlot->addWidget(m_staffBody);
}

// Today's two lists are always read again because the counts depend on them. A different day on
// show also has its own movements and staff records read again.
void AdminAttendanceScreen::invalidateDay() {
    state::ProviderContainer& container = m_context.container();
    container.invalidate(supabaseAllEducatorAttendanceProvider);
    container.invalidate(supabaseSchoolDayMovementsProvider, m_today);
    if (m_day != m_today) {
        container.invalidate(supabaseSchoolDayMovementsProvider, m_day);
        container.invalidate(supabaseDayEducatorAttendanceProvider, m_day);
    }
}

// For example, at 00:00:10, m_today still holds yesterday. The subscription moves to the new day,
// and the tabs are rebuilt, because the staff tab's source depends on whether the shown day is
// today. The invalidation and recount run on every tick, since "now" has moved.
void AdminAttendanceScreen::tick() {
    // Past midnight the counts follow the new day, and the day on show is no longer today's lists.
    if (Clock::today() != m_today) {
        followToday();
        showDay();
    }
    invalidateDay();
    recount();
}

// This handles the same midnight rollover as tick, then also reads the children and educators
// again. The counts update when those readings arrive, not here.
void AdminAttendanceScreen::refresh() {
    if (Clock::today() != m_today) {
        followToday();
        showDay();
    }
    invalidateDay();
    state::ProviderContainer& container = m_context.container();
    container.invalidate(supabaseEducatorsProvider);
    container.invalidate(supabaseChildrenProvider);
}

QWidget* AdminAttendanceScreen::buildMovements(const QList<DailyEvent>& events, QWidget* shown) {
    // This compares with the clock, not m_today, so past midnight a tab built before tick moves
    // the day marks no one as in the building.
    const bool isToday = m_day == Clock::today();
    const QList<DailyEvent> movements = attendanceRegister::movementsOn(
        events, m_day, m_onlyPresent ? std::optional(m_presentChildren) : std::nullopt);
    if (movements.isEmpty())
        return emptyTab(MaterialIcons::face, m_onlyPresent
                                                 ? u"Nessun bambino presente in struttura al momento."_s
                                                 : u"Nessuna presenza bambini in questa data."_s);
    QHash<QString, QString> names;
    for (const ChildProfile& child : m_children)
        names.insert(child.id, child.childInfo.fullName());
    QList<RegisterItem<DailyEvent>> items;
    items.reserve(movements.size());
    for (const DailyEvent& event : movements) {
        // A movement without a child id never counts as in the building, and gets the register's
        // placeholder name.
        const bool inBuilding = isToday && event.childId && m_presentChildren.contains(*event.childId);
        const QString name = event.childId ? names.value(*event.childId) : QString();
        // A child missing from the loaded profiles, or with an empty name, also falls back to the
        // placeholder given by childName with no data.
        items.append(
            {event, name.isEmpty() ? attendanceRegister::childName({}, std::nullopt) : name, inBuilding});
    }
    return registerRows(shown, items, &attendanceRegister::movementRow);
}

// This mirrors buildMovements for staff: it filters the records to the day (and to those present
// now when filtering), then names each educator from the loaded profiles.
QWidget* AdminAttendanceScreen::buildClockRecords(const QList<AttendanceRecord>& records, QWidget* shown) {
    const bool isToday = m_day == Clock::today();
    const QList<AttendanceRecord> onDay = attendanceRegister::clockRecordsOn(
        records, m_day, m_onlyPresent ? std::optional(m_presentEducators) : std::nullopt);
    if (onDay.isEmpty())
        return emptyTab(MaterialIcons::badge, m_onlyPresent
                                                  ? u"Nessun educatore presente in struttura al momento."_s
                                                  : u"Nessuna presenza staff in questa data."_s);
    QList<RegisterItem<AttendanceRecord>> items;
    items.reserve(onDay.size());
    for (const AttendanceRecord& record : onDay) {
        const bool inBuilding = isToday && m_presentEducators.contains(record.educatorId);
        items.append({record, attendanceRegister::educatorName(m_educators, record.educatorId), inBuilding});
    }
    return registerRows(shown, items, &attendanceRegister::clockRow);
}
