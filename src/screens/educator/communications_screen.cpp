/*
 * Runs the notice board page. An AsyncBody watches the announcements, the current profile and the
 * lists of educators, parents and children, and rebuilds the board through buildBoard when they
 * change. buildBoard works out the viewer, shows the create button only to staff, filters the
 * announcements and lays them out as cards. Each card's delete request goes to confirmDelete. The
 * tour host is pointed at the list on every build, and startTour waits for the body to load before
 * showing its one step.
 */
#include "screens/educator/communications_screen.h"

#include "screens/educator/communications_tour.h"
#include "screens/shared/board/announcement_card.h"
#include "screens/shared/board/announcement_composer.h"
#include "screens/shared/board/board_deletes.h"
#include "screens/shared/board/board_page.h"
#include "services/providers/announcement_providers.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/error_handler.h"
#include "widgets/floating_action_button.h"
#include "widgets/page_scaffold.h"
#include "widgets/scrolling_list.h"
#include "widgets/themed_label.h"
#include "widgets/tour_host.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The board's two build lines carry the viewer's e-mail: off unless "pimbrook.board.debug=true".
Q_LOGGING_CATEGORY(lcBoard, "pimbrook.board", QtInfoMsg)

namespace {

// Must match the anchor of the step in communicationsTourSteps, or the tour finds nothing to point
// at.
const QString announcementsAnchor = u"lista_avvisi"_s;

QLabel* noAnnouncementsYet() {
    return centredNote(u"Nessun avviso al momento."_s, u"noAnnouncementsLabel"_s, TextStyle::bodyLarge);
}

} // namespace

CommunicationsScreen::CommunicationsScreen(const ScreenContext& context, bool autoStartTutorial,
                                           QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_autoStartTutorial(autoStartTutorial) {
    // Created before the body, because buildBoard uses m_tour and may already run inside the
    // AsyncBody constructor.
    m_tour = new TourHost(this);
    PageScaffold scaffold(this, u"Bacheca Avvisi"_s, context);
    board::backOrParentHome(scaffold, context);

    m_create =
        board::composerButton(this, MaterialIcons::add, u"Crea Avviso"_s, u"createAnnouncementButton"_s,
                              [this] { runDetached(this, openComposer()); });
    // Hidden until buildBoard knows whether the viewer is staff.
    m_create->hide();
    // The first render may happen right here: the button it shows or hides comes first.
    // A failed load keeps the board last shown, or reads as an empty board.
    m_body = new AsyncBody(
        context,
        watchAll(supabaseAnnouncementsProvider, currentUserProfileProvider, supabaseEducatorsProvider,
                 supabaseParentsProvider, supabaseChildrenProvider),
        [this](const QList<Announcement>& announcements, const std::optional<AppUser>& profile,
               const QList<EducatorProfile>& educators, const QList<AppUser>& parents,
               const QList<ChildProfile>& children) {
            return buildBoard(announcements, profile, educators, parents, children);
        },
        board::bodyOptions(&noAnnouncementsYet));
    m_body->setObjectName(u"boardBody"_s);
    scaffold.setBody(m_body);
    // Raised after the body is set, so the floating button stays above the body added later.
    m_create->raise();

    if (autoStartTutorial) startTour();
}

CommunicationsScreen::~CommunicationsScreen() = default;

QWidget* CommunicationsScreen::buildBoard(const QList<Announcement>& announcements,
                                          const std::optional<AppUser>& profile,
                                          const QList<EducatorProfile>& educators,
                                          const QList<AppUser>& parents,
                                          const QList<ChildProfile>& children) {
    const board::Viewer viewer = board::viewerOf(profile, educators, parents, children);
    m_create->setVisible(viewer.isStaff());
    // Raised again because the freshly built content can otherwise end up over the button.
    m_create->raise();
    // Clears the anchor first, so a board that turns out empty leaves no anchor pointing at a list
    // from an earlier build.
    m_tour->attach(announcementsAnchor, nullptr);
    const QList<Announcement> visible = board::visibleAnnouncements(viewer, announcements);
    qCDebug(lcBoard).noquote().nospace() << "BUILD DEBUG: profile=" << (profile ? profile->email : QString())
                                         << ", role=" << (profile ? lowerName(profile->role) : QString())
                                         << ", commsCount=" << announcements.size();
    qCDebug(lcBoard).noquote().nospace() << "BUILD DEBUG: visibleCommsCount=" << visible.size();
    // The placeholder leaves the anchor null, and the tour's finish check then keeps the page
    // open.
    if (visible.isEmpty()) return noAnnouncementsYet();

    const bool staff = viewer.isStaff();
    // staff is captured by value, so delete controls follow the viewer at build time.
    const auto makeCard = [this, staff](const Announcement& announcement) -> QWidget* {
        auto* card = new AnnouncementCard(announcement, {.deletable = staff});
        connect(card, &AnnouncementCard::deleteRequested, this,
                [this, announcement] { runDetached(this, confirmDelete(announcement)); });
        return card;
    };
    auto* cards = board::lazyCards<Announcement>(visible, makeCard, nullptr);
    QScrollArea* page = scrollingList(cards, board::cardMargins, u"announcementList"_s);
    // The anchor is the cards' parent widget inside the scroll area, the element the tour step
    // highlights.
    m_tour->attach(announcementsAnchor, cards->parentWidget());
    return page;
}

QCoro::Task<> CommunicationsScreen::openComposer() {
    state::ProviderContainer& container = m_context.container();
    const auto classes = container.read(supabaseClassesProvider);
    AnnouncementComposer::Options options;
    // Classes are read once when the composer opens; with no loaded value, the composer gets an
    // empty list.
    options.classes = classes.hasValue() ? classes.value() : QList<SchoolClass>{};
    // Awaited so the coroutine lives as long as the sheet is open; its result is not used.
    auto sheet = openSheet<AnnouncementComposer>(this, m_context, static_cast<QWidget*>(this), options);
    co_await std::move(sheet);
}

// Takes the announcement by value because the coroutine outlives the signal that started it.
QCoro::Task<> CommunicationsScreen::confirmDelete(Announcement announcement) {
    auto deleting = board::confirmDelete(this, u"Avviso"_s, u"questo avviso"_s,
                                         board::announcementDelete(m_context.container(), announcement.id));
    co_await std::move(deleting);
}

void CommunicationsScreen::startTour() {
    TutorialOptions options;
    // The tour's step text promises a return to the dashboard, which onFinish performs by popping
    // this page.
    options.playCompletionSound = false;
    // An empty board has nothing to point at: the tour ends at once and the page stays.
    options.onFinish = [this] {
        QWidget* list = m_tour->anchor(announcementsAnchor);
        // Pops only while this page and the list are both visible, so the page is not popped
        // unless the board showed its list.
        if (isVisible() && list && list->isVisible()) m_context.pop();
    };
    m_tour->startWhenLoaded(m_body, communicationsTourSteps(), std::move(options));
}
