/*
 * Builds the educator's page for one child and keeps it in step with four provider lists: the
 * school's children (through AsyncBody), the parents and delegates, the lunch bookings and this
 * child's diary. Each listener stores its latest list in a member and calls refresh, which pushes
 * everything stored into the header and the sections. refresh does nothing until a child has been
 * found and the content built. showChildren picks the child out of the children list and builds
 * the content only when the body is not already showing it, so reloads keep the built widgets.
 * When opened for the tour, the tour is given its targets only once the content is on screen and
 * all of them exist.
 */
#include "screens/educator/child_profile_screen.h"

#include "screens/educator/child_activity_hooks.h"
#include "screens/educator/child_diary_timeline.h"
#include "screens/educator/child_family_section.h"
#include "screens/educator/child_locker_section.h"
#include "screens/educator/child_needs_row.h"
#include "screens/educator/child_profile_header.h"
#include "screens/educator/child_profile_tour.h"
#include "screens/educator/presence_dialog.h"
#include "services/platform/app_paths.h"
#include "services/providers/canteen_providers.h"
#include "services/providers/diary_providers.h"
#include "services/providers/people_providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/desktop_input.h"
#include "widgets/empty_state.h"
#include "widgets/error_handler.h"
#include "widgets/listen_value.h"
#include "widgets/outlined_icon_button.h"
#include "widgets/page_bar.h"
#include "widgets/page_scaffold.h"
#include "widgets/press_once.h"
#include "widgets/scrolling_column.h"
#include "widgets/themed_label.h"
#include "widgets/tour_host.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Returned both for an empty children list and for a list without this child's id.
QWidget* notFound() {
    return emptyState(MaterialIcons::person_off, u"Bambino non trovato"_s, {}, u"childNotFound"_s);
}

} // namespace

ChildProfileScreen::ChildProfileScreen(const ScreenContext& context, QString childId, bool autoStartTutorial,
                                       QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_childId(std::move(childId))
    , m_autoStartTutorial(autoStartTutorial) {
    m_tour = new TourHost(this);
    m_header = new ChildProfileHeader;
    PageScaffold scaffold(this, QString(), context, {.collapsingHeader = m_header});
    // Kept so that refresh can put the portrait right after the back arrow in tab order.
    m_back = scaffold.backButton();

    state::ProviderContainer& container = context.container();
    // A load with no earlier value is ignored. Otherwise a value replaces the stored people and
    // clears any earlier error. A failure without a value keeps the last people and records its
    // message, so the family section can show both.
    container.listen(supabaseParentsProvider, this, [this](const state::AsyncValue<QList<AppUser>>& value) {
        if (value.isLoading() && !value.hasValue()) return;
        m_people.error.clear();
        if (value.hasValue()) {
            m_people.people = value.value();
            m_people.loaded = true;
        } else if (value.hasError()) {
            m_people.error = ErrorHandler::getMessage(value.error());
        }
        refresh();
    });
    listenValue(container, supabaseLunchBookingsProvider, this, &ChildProfileScreen::setBookings);
    // Keyed by this child's id. The nullopt key, which setEntries invalidates, is the school's
    // list for all children.
    listenValue(container, supabaseDailyEventsProvider(std::optional<QString>(m_childId)), this,
                &ChildProfileScreen::setEntries);

    // Made last: its first render uses the lists above.
    m_body = new AsyncBody(
        context, supabaseChildrenProvider,
        [this](const QList<ChildProfile>& children, QWidget* shown) { return showChildren(children, shown); },
        {.empty = [] { return notFound(); }, .waitForProfile = true, .keepContentOnError = true}, this);
    scaffold.setBody(m_body);

    // Opened on tour: once the whole page is on screen, with every control its steps point at.
    if (m_autoStartTutorial) {
        // Returns nullopt while the page is not ready. Once every target exists, each name is
        // attached to its widget; the names must match those in childProfileTourSteps.
        m_tour->startWhen(m_body, [this]() -> std::optional<QList<TourStep>> {
            // The body may be showing a loading view or the not-found state instead of the
            // content; only the content counts as on screen.
            const bool onScreen = m_content && m_body->view() == m_content;
            if (!onScreen || !m_needsRow || !m_activity || !m_timeline || !m_lockerHeader)
                return std::nullopt;
            m_tour->attach(u"oggi"_s, m_needsRow);
            m_tour->attach(u"attivita"_s, m_activity);
            m_tour->attach(u"diario"_s, m_timeline->headerRow());
            m_tour->attach(u"armadietto"_s, m_lockerHeader);
            return childProfileTourSteps();
        });
    }
}

ChildProfileScreen::~ChildProfileScreen() = default;

void ChildProfileScreen::setBookings(const QList<LunchBooking>& bookings) {
    m_bookings = bookings;
    refresh();
}

// changed stays false on the first delivery, so the initial load does not invalidate the school's
// list. For example, a second delivery with one more entry than the first sets changed and
// invalidates it.
void ChildProfileScreen::setEntries(const QList<DailyEvent>& entries) {
    const bool changed = m_entriesLoaded && entries != m_entries;
    m_entries = entries;
    m_entriesLoaded = true;
    // The school's list of today (the class page's counts) follows a change of this child's diary at
    // once, not at the next periodic refresh.
    if (changed) m_context.container().invalidate(supabaseDailyEventsProvider(std::nullopt));
    refresh();
}

QWidget* ChildProfileScreen::showChildren(const QList<ChildProfile>& children, QWidget* shown) {
    // Reset first, so that a child missing from a new list shows the not-found state instead of
    // the previous profile.
    m_child.reset();
    for (const ChildProfile& child : children) {
        if (child.id == m_childId) {
            m_child = child;
            break;
        }
    }
    if (!m_child) return notFound();
    // The page stays as it is (scroll position, selected day) while its lists reload.
    if (!m_content || shown != m_content) m_content = buildContent();
    // Must follow the assignment above, since refresh returns early while m_content is null.
    refresh();
    return m_content;
}

// Fills the section members that refresh and the tour read. Returns a scroll area, which
// showChildren stores as m_content.
QWidget* ChildProfileScreen::buildContent() {
    auto* content = new QWidget;
    content->setObjectName(u"childProfileContent"_s);
    auto* column = columnLayout(content, 16, {20, 20, 20, 40});

    m_details = new ChildProfileDetails(content);
    column->addWidget(m_details);
    column->addWidget(buildTodaySection(content));

    auto* history = new QPushButton(u"Calendario Storico"_s, content);
    history->setObjectName(u"historyButton"_s);
    history->setIcon(UniversalIcon::toIcon(MaterialIcons::calendar_month, QColor(Qt::white), 20));
    history->setCursor(Qt::PointingHandCursor);
    Style::button(history, ButtonVariant::primary);
    const QString historyPath = AppPaths::educatorChildHistory(m_childId);
    connect(history, &QPushButton::clicked, this, [this, historyPath] { m_context.push(historyPath); });
    column->addWidget(history);

    m_timeline = new ChildDiaryTimeline(m_context, m_childId, content);
    column->addWidget(m_timeline);

    auto* locker = new ChildLockerSection(m_context, m_childId, content);
    // The locker section itself is not kept; only its header row is stored, as the tour's
    // "armadietto" target.
    m_lockerHeader = locker->headerRow();
    column->addWidget(locker);

    m_family = new ChildFamilySection(content);
    column->addWidget(m_family);
    column->addStretch(1);

    QScrollArea* scroll = scrollingColumn(content);
    // The collapsing header is tied to this scroll area, so it is re-attached whenever the content
    // is built again.
    m_header->attach(scroll);
    return scroll;
}

QWidget* ChildProfileScreen::buildTodaySection(QWidget* parent) {
    auto* section = new QWidget(parent);
    section->setObjectName(u"todaySection"_s);
    auto* column = columnLayout(section, 8);
    column->addWidget(themedLabel(u"Oggi"_s, AppTheme::font(TextStyle::title), AppTheme::textDark, section));
    column->addWidget(wrappedLabel(u"Registra rapidamente pappa, ninna e bisognini."_s,
                                   AppTheme::font(TextStyle::body), AppTheme::textGrey, section));

    m_needsRow = new ChildNeedsRow(m_context, m_childId, section);
    column->addWidget(m_needsRow);

    // std::tie assigns the returned pair of buttons into the two QPointer members.
    std::tie(m_presence, m_activity) =
        addOutlinedButtonPair(column, {MaterialIcons::how_to_reg, u"Presenza"_s, u"presenceButton"_s},
                              {MaterialIcons::palette, u"Attività"_s, u"activityButton"_s}, section);
    // Presence goes through writeOnPress with a write call; the activity button below only opens
    // the composer.
    writeOnPress(m_presence, this, [this] { return recordPresence(m_context, this, m_childId); });
    connect(m_activity, &QPushButton::clicked, this,
            [this] { showActivityComposer(m_context, this, m_childId); });
    return section;
}

// Compares each entry's local date with Clock::today. For example, in UTC+1 an entry stamped 23:30
// UTC on day D falls at 00:30 on D+1, so it counts for D+1.
QList<DailyEvent> ChildProfileScreen::todaysEntries() const {
    const QDate today = Clock::today();
    QList<DailyEvent> found;
    for (const DailyEvent& entry : m_entries)
        if (entry.date.toLocalTime().date() == today) found.append(entry);
    return found;
}

// Called by every listener and by showChildren. It reads the clock on each call, so the header and
// details use the current day.
void ChildProfileScreen::refresh() {
    if (!m_child || !m_content) return;
    const QDate today = Clock::today();
    m_header->setChild(m_child->childInfo, today);
    // The photo is made after the page's body; in tab order it comes right after the back arrow.
    QWidget::setTabOrder(m_back, m_header->portrait());
    if (m_details) m_details->setChild(m_child->childInfo, today);
    // The counters always count today, whatever day the diary shows.
    if (m_needsRow) m_needsRow->setTodaysEntries(todaysEntries());
    if (m_timeline) {
        m_timeline->setEntries(m_entries);
        m_timeline->setBookings(m_bookings);
    }
    // m_people is passed even before it has loaded; its loaded flag and error travel with it.
    if (m_family) m_family->setFamily(*m_child, m_people);
}
