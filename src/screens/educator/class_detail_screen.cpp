/*
 * Builds the class page: a bar tinted in the class colour, the day band, a roster body fed by the
 * children provider, and a floating action button. Children, daily events and lunch bookings each
 * arrive from a provider; each store keeps its latest list and calls recount, which narrows the
 * children to this class and refreshes the band. The signed-in profile decides the button's
 * action. When asked, a tour waits for the first roster row and, once that row has been spoken,
 * opens that child's page with the tour request.
 */
#include "screens/educator/class_detail_screen.h"

#include "screens/educator/assign_students_dialog.h"
#include "screens/educator/class_day_band.h"
#include "screens/educator/class_detail_tour.h"
#include "screens/educator/class_roster_card.h"
#include "services/platform/app_paths.h"
#include "services/providers/canteen_providers.h"
#include "services/providers/diary_providers.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/floating_action_button.h"
#include "widgets/list_tile.h"
#include "widgets/listen_value.h"
#include "widgets/page_scaffold.h"
#include "widgets/premium_card.h"
#include "widgets/scrolling_list.h"
#include "widgets/searchable_list.h"
#include "widgets/themed_label.h"
#include "widgets/tour_host.h"

#include <QCoroTimer>
#include <QLabel>
#include <QVBoxLayout>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// Anchor id for the first pupil's row, shared by the tour's start condition and onTargetSpoken.
const QString tourTarget = u"alunno"_s;

QLabel* emptyRoster() {
    return centredNote(u"Nessun alunno in questa sezione."_s, u"emptyRosterLabel"_s, TextStyle::bodyLarge);
}

template <typename T> QList<T> valueOrEmpty(const state::AsyncValue<QList<T>>& value) {
    // A provider still loading or in error yields an empty list.
    return value.hasValue() ? value.value() : QList<T>{};
}

} // namespace

ClassDetailScreen::ClassDetailScreen(const ScreenContext& context, const SchoolClass& schoolClass,
                                     bool autoStartTutorial, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_class(schoolClass)
    , m_autoStartTutorial(autoStartTutorial) {
    m_tour = new TourHost(this);
    PageScaffold scaffold(this, u"Sezione "_s + schoolClass.name, context);
    m_bar = scaffold.bar();
    m_bar->setTint(schoolClass.color);
    m_band = new ClassDayBand(schoolClass, this);
    scaffold.column()->addWidget(m_band);

    state::ProviderContainer& container = context.container();
    m_body = new AsyncBody(
        context, supabaseChildrenProvider,
        [this](const QList<ChildProfile>& children, QWidget* shown) { return buildRoster(children, shown); },
        {.empty = [] { return emptyRoster(); }, .keepContentOnError = true}, this);
    scaffold.setBody(m_body);

    m_action = new FloatingActionButton(MaterialIcons::fact_check, u"Diario di Sezione"_s, this);
    m_action->setObjectName(u"classActionButton"_s);
    m_action->setColors(schoolClass.color, Qt::white);
    connect(m_action, &QPushButton::clicked, this, &ClassDetailScreen::act);

    // Opened on tour: one step on the first child, as soon as there is one on screen.
    if (autoStartTutorial) {
        TutorialOptions options;
        options.playCompletionSound = false;
        options.onTargetSpoken = [this](const QString& id) { return onTargetSpoken(id); };
        m_tour->startWhen(
            m_body,
            [this]() -> std::optional<QList<TourStep>> {
                // The tour does not start until buildRoster has attached a row under this id.
                if (!m_tour->anchor(tourTarget)) return std::nullopt;
                return classDetailTourSteps();
            },
            std::move(options));
    }

    // The counts are worked out once per change of any list, never while painting.
    listenValue(container, supabaseChildrenProvider, this, &ClassDetailScreen::setChildren);
    listenValue(container, supabaseDailyEventsProvider(std::nullopt), this, &ClassDetailScreen::setEvents);
    listenValue(container, supabaseLunchBookingsProvider, this, &ClassDetailScreen::setBookings);
    container.listen(
        currentUserProfileProvider, this, [this](const state::AsyncValue<std::optional<AppUser>>& profile) {
            // Until the profile is known the page offers the educators' action.
            showRole(profile.hasValue() && profile.value() && profile.value()->role == UserRole::admin);
        });
}

ClassDetailScreen::~ClassDetailScreen() = default;

void ClassDetailScreen::setChildren(const QList<ChildProfile>& children) {
    m_children = children;
    recount();
}

void ClassDetailScreen::setEvents(const QList<DailyEvent>& events) {
    m_events = events;
    recount();
}

void ClassDetailScreen::setBookings(const QList<LunchBooking>& bookings) {
    m_bookings = bookings;
    recount();
}

void ClassDetailScreen::setSchoolClass(const SchoolClass& schoolClass) {
    m_class = schoolClass;
    m_bar->setTitle(u"Sezione "_s + schoolClass.name);
    m_bar->setTint(schoolClass.color);
    m_band->setSchoolClass(schoolClass);
    m_action->setColors(schoolClass.color, Qt::white);
    recount();
}

QWidget* ClassDetailScreen::buildRoster(const QList<ChildProfile>& children, QWidget* shown) {
    const QList<ChildProfile> pupils = roster::childrenOfClass(children, m_class.id);
    // The minute's refresh mostly brings the same pupils: their rows stay, and with them the scroll
    // position and the keyboard focus. The rows show the class's colour and the day: another one makes
    // them all again.
    const RowLook look{m_class.color, Clock::today()};
    // Example: after midnight Clock::today() differs from the stored day, so the kept list is
    // dropped and every row is remade. An empty class drops the list too, so the empty note
    // replaces it.
    if (pupils.isEmpty() || look != m_rowLook) m_roster = nullptr;
    m_rowLook = look;
    if (!keepList(m_roster, shown, pupils)) {
        if (pupils.isEmpty()) {
            // With no pupils the anchor is cleared, so a waiting tour keeps waiting.
            m_tour->attach(tourTarget, nullptr);
            return emptyRoster();
        }
        m_roster = new SearchableList<ChildProfile>(
            {.id = [](const ChildProfile& child) { return child.id; },
             .makeRow =
                 [this, look](const ChildProfile& child) {
                     ListTile* card = classRosterCard(child, look.colour, look.day, nullptr);
                     const QString path = AppPaths::educatorChild(child.id);
                     // Each row captures its child's path when it is made; tapping the row opens
                     // that child's page.
                     connect(card, &PremiumCard::clicked, this, [this, path] { m_context.push(path); });
                     return card;
                 }});
        m_roster->setItems(pupils);
        // Room at the bottom so the last row is not hidden under the action button.
        shown = scrollingList(m_roster, {20, 20, 20, 96});
    }
    // Re-attached on every build, because a remade list brings new row widgets.
    m_tour->attach(tourTarget, m_roster->rowFor(pupils.constFirst().id));
    return shown;
}

void ClassDetailScreen::recount() {
    // Counts use only the children of this class, together with the events and bookings as
    // delivered and today's date.
    m_counts = roster::dayCounts(roster::childrenOfClass(m_children, m_class.id), m_events, m_bookings,
                                 Clock::today());
    m_band->setCounts(m_counts);
}

void ClassDetailScreen::showRole(bool isAdministrator) {
    m_isAdministrator = isAdministrator;
    if (isAdministrator)
        m_action->setContent(MaterialIcons::person_add, u"Aggiungi Alunni"_s);
    else
        m_action->setContent(MaterialIcons::fact_check, u"Diario di Sezione"_s);
}

// Administrators get the assign sheet, run detached on this page. Anyone else moves to the bulk
// page, which receives the class itself along with its name in the path.
void ClassDetailScreen::act() {
    if (m_isAdministrator) {
        runDetached(this, openSheet<AssignStudentsDialog>(this, m_context, m_class));
        return;
    }
    m_context.push(AppPaths::educatorClassBulk(m_class.name), QVariant::fromValue(m_class));
}

QCoro::Task<bool> ClassDetailScreen::onTargetSpoken(QString targetId) {
    if (targetId != tourTarget) co_return true;
    // The page may close during the pause below; this guard stops the rest of the coroutine from
    // touching it.
    QPointer<ClassDetailScreen> self(this);
    m_tour->stop();
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    if (!self || !isVisible()) co_return false;
    // Read once at this moment rather than taken from m_children; the first pupil is the class's
    // first as the provider now lists it.
    const auto children = m_context.container().read(supabaseChildrenProvider);
    const QList<ChildProfile> pupils = roster::childrenOfClass(valueOrEmpty(children), m_class.id);
    if (!pupils.isEmpty())
        m_context.push(AppPaths::educatorChild(pupils.first().id), AppPaths::autoStartTutorialExtra());
    // Every path for this target ends in false, whether or not a child's page was opened. Other
    // targets get true.
    co_return false;
}
