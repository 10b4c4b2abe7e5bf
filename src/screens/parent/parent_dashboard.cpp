#include "screens/parent/parent_dashboard.h"

#include "router/router.h"
#include "screens/parent/canteen_booking_sheet.h"
#include "screens/parent/family_diary_sheet.h"
#include "screens/parent/family_fees_sheet.h"
#include "screens/parent/family_locker_sheet.h"
#include "screens/parent/parent_child_tab.h"
#include "screens/parent/parent_home_tour.h"
#include "screens/parent/parent_tile.h"
#include "screens/shared/scanner/scanner_screen.h"
#include "screens/shared/shell/home_header_actions.h"
#include "services/platform/app_paths.h"
#include "services/platform/local_storage_service.h"
#include "services/providers/chat_providers.h"
#include "services/providers/fee_providers.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/collapsing_header.h"
#include "widgets/count_tab_bar.h"
#include "widgets/empty_state.h"
#include "widgets/listen_value.h"
#include "widgets/page_bar.h"
#include "widgets/page_scaffold.h"
#include "widgets/school_ui_components.h"
#include "widgets/sign_out_to_login.h"
#include "widgets/themed_label.h"
#include "widgets/tour_host.h"
#include "widgets/universal_icon.h"

#include <QCoroTimer>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

const QStringList tourAnchors{u"qr"_s,        u"diario"_s,     u"armadietto"_s, u"avvisi"_s,
                              u"documenti"_s, u"calendario"_s, u"presenze"_s,   u"chat"_s,
                              u"storico"_s,   u"colloqui"_s,   u"rette"_s,      u"mensa"_s};

} // namespace

ParentDashboard::ParentDashboard(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    m_tour = new TourHost(this);
    m_header = buildHeader();
    PageScaffold scaffold(this, QString(), context, {.backArrow = false, .collapsingHeader = m_header});
    // Only the home has the header: the progress and the waiting page stand alone.
    m_header->hide();
    // The page shows no provider errors: without a profile it keeps waiting.
    m_body = new AsyncBody(
        context, currentUserProfileProvider,
        [this](const std::optional<AppUser>& profile, QWidget* shown) { return build(profile, shown); },
        {.loading = [] { return asyncLoadingView(); },
         .error = [](const QString&, std::function<void()>) { return asyncLoadingView(); },
         .waitForProfile = true,
         .settledFirst = true},
        this);
    scaffold.setBody(m_body);
}

ParentDashboard::~ParentDashboard() = default;

CollapsingHeader* ParentDashboard::buildHeader() {
    auto* header = new CollapsingHeader(QString());
    header->setHeights(140, 56);
    header->setGradient(AppTheme::color(Palette::orange400), AppTheme::color(Palette::deepOrange500));

    addHomeHeaderActions(header, this, m_context,
                         {.tutorial = [this] { startTutorial(); }, .feedback = true});
    return header;
}

QWidget* ParentDashboard::build(const std::optional<AppUser>& profile, QWidget* shown) {
    m_profile = profile;
    if (!profile) {
        m_header->hide();
        return asyncLoadingView();
    }
    if (!profile->isApproved) {
        m_header->hide();
        return buildWaiting();
    }
    m_header->setTitle(u"Ciao, "_s + profile->firstName);
    m_header->show();
    if (shown && shown == m_home) return shown;
    return buildHome();
}

QWidget* ParentDashboard::buildWaiting() {
    auto* page = new QWidget;
    page->setObjectName(u"approvalWaitingPage"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PageBar(u"Area Genitori"_s, PageBar::Look::light, page));

    auto* centre = columnLayout(nullptr, 16, {32, 24, 32, 24});
    centre->addStretch(1);
    centre->addWidget(new UniversalIcon(IconData::material(MaterialIcons::access_time),
                                        AppTheme::color(Palette::orange500), 96, page),
                      0, Qt::AlignHCenter);
    auto* title = themedLabel(u"In Attesa di Approvazione"_s, AppTheme::font(TextStyle::titleLarge),
                              AppTheme::textDark, page);
    title->setObjectName(u"waitingTitleLabel"_s);
    title->setAlignment(Qt::AlignCenter);
    centre->addWidget(title);
    QLabel* text =
        centredNote(u"Il tuo account è in fase di revisione. Attendi l'approvazione per poter gestire "
                    "i tuoi bambini."_s,
                    u"waitingTextLabel"_s, TextStyle::bodyLarge);
    text->setMaximumWidth(520);
    centre->addWidget(text, 0, Qt::AlignHCenter);
    auto* back = new QPushButton(u"Torna al Login"_s, page);
    back->setObjectName(u"backToLoginButton"_s);
    back->setIcon(UniversalIcon::toIcon(MaterialIcons::arrow_back, Qt::white, 20));
    Style::button(back, ButtonVariant::primary, {.colour = AppTheme::color(Palette::orange500)});
    connect(back, &QPushButton::clicked, this,
            [this] { runDetached(this, signOutFromPage(this, m_context.container(), m_context.router())); });
    centre->addWidget(back, 0, Qt::AlignHCenter);
    centre->addStretch(2);
    column->addLayout(centre, 1);
    return page;
}

QWidget* ParentDashboard::buildHome() {
    auto* home = new QWidget;
    home->setObjectName(u"parentHome"_s);
    auto* column = columnLayout(home, 0);
    m_home = home;
    // The children are the home's tabs: while they load, and when they cannot be read, no tab and no
    // "Nessun Bambino Registrato".
    auto* children = new AsyncBody(
        m_context, supabaseChildrenProvider,
        [this](const QList<ChildProfile>& list, QWidget* shown) { return buildChildren(list, shown); },
        {.error = AsyncBody::errorCard(u"Impossibile caricare i tuoi bambini."_s)}, home);
    children->setObjectName(u"childrenBody"_s);
    m_childrenBody = children;
    column->addWidget(children, 1);

    // The family's side lists are read only for an approved parent, from the first home on.
    static const char* const listening = "parentListsFollowed";
    if (!property(listening).toBool()) {
        setProperty(listening, true);
        state::ProviderContainer& container = m_context.container();
        listenValue(container, supabaseSchoolFeesProvider, this, &ParentDashboard::setFees);
        listenValue(container, currentSchoolTenantProvider, this, &ParentDashboard::setTenant);
        listenValue(container, supabaseClassesProvider, this, &ParentDashboard::setClasses);
        container.listen(hasUnreadChatsProvider, this, [this](const state::AsyncValue<bool>& unread) {
            m_unread = unread.hasValue() && unread.value();
            for (ParentChildTab* tab : childTabs())
                tab->setUnread(m_unread);
        });
    }
    return home;
}

QWidget* ParentDashboard::buildChildren(const QList<ChildProfile>& children, QWidget* shown) {
    m_children = children;
    if (!shown || shown != m_childView) {
        auto* view = new QWidget;
        view->setObjectName(u"childView"_s);
        auto* column = columnLayout(view, 0);
        m_tabs = new CountTabBar(view);
        m_tabs->setObjectName(u"childTabBar"_s);
        m_tabs->setUsesScrollButtons(true);
        m_tabs->setExpanding(false);
        column->addWidget(m_tabs);
        m_pages = new QStackedWidget(view);
        m_pages->setObjectName(u"childPages"_s);
        column->addWidget(m_pages, 1);
        connect(m_tabs, &QTabBar::currentChanged, this, &ParentDashboard::onTabChanged);
        m_childView = view;
    }
    renderTabs();
    return m_childView;
}

QList<ParentChildTab*> ParentDashboard::childTabs() const {
    QList<ParentChildTab*> tabs;
    if (!m_pages) return tabs;
    for (int i = 0; i < m_pages->count(); ++i)
        if (auto* tab = qobject_cast<ParentChildTab*>(m_pages->widget(i))) tabs.append(tab);
    return tabs;
}

ParentChildTab* ParentDashboard::currentChildTab() const {
    return m_pages ? qobject_cast<ParentChildTab*>(m_pages->currentWidget()) : nullptr;
}

void ParentDashboard::renderTabs() {
    if (!m_home || !m_tabs || !m_pages) return;
    QString currentChild;
    if (ParentChildTab* tab = currentChildTab()) currentChild = tab->child().id;

    const QSignalBlocker quiet(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    while (m_pages->count() > 0) {
        QWidget* page = m_pages->widget(0);
        m_pages->removeWidget(page);
        // Later, not now: the tile whose signal led here may still be on the stack.
        page->hide();
        page->deleteLater();
    }

    if (m_children.isEmpty()) {
        m_tabs->hide();
        m_pages->addWidget(emptyState(
            MaterialIcons::child_care, u"Nessun Bambino Registrato"_s,
            u"Per iscrivere un bambino, vai su Impostazioni > La mia Famiglia e aggiungi un nuovo figlio."_s,
            u"noChildrenState"_s));
        for (const QString& id : tourAnchors)
            m_tour->attach(id, nullptr);
        return;
    }

    m_tabs->show();
    int current = 0;
    const QDate today = Clock::today();
    for (qsizetype i = 0; i < m_children.size(); ++i) {
        const ChildProfile& child = m_children.at(i);
        m_tabs->addCountTab(child.childInfo.firstName);
        auto* tab =
            new ParentChildTab(child, m_fees, m_classes,
                               {.canteenEnabled = m_canteenEnabled, .unread = m_unread, .today = today});
        connect(tab, &ParentChildTab::tileClicked, this,
                [this, child](const QString& id) { onTile(child, id); });
        m_pages->addWidget(tab);
        // The tour's anchors are on the first child's tiles only.
        if (i == 0)
            for (const QString& id : tourAnchors)
                m_tour->attach(id, tab->tile(id));
        if (child.id == currentChild) current = int(i);
    }
    m_tabs->setCurrentIndex(current);
    onTabChanged(current);
}

void ParentDashboard::onTabChanged(int index) {
    if (!m_pages || index < 0 || index >= m_pages->count()) return;
    m_pages->setCurrentIndex(index);
    if (ParentChildTab* tab = currentChildTab()) m_header->attach(tab->scrollArea());
}

void ParentDashboard::setFees(const QList<SchoolFee>& fees) {
    m_fees = fees;
    renderTabs();
}

void ParentDashboard::setTenant(const std::optional<SchoolTenant>& tenant) {
    // On unless the school has switched it off.
    const bool enabled = !tenant || tenant->canteenEnabled;
    if (enabled == m_canteenEnabled) return;
    m_canteenEnabled = enabled;
    renderTabs();
}

void ParentDashboard::setClasses(const QList<SchoolClass>& classes) {
    m_classes = classes;
    renderTabs();
}

void ParentDashboard::onTile(const ChildProfile& child, const QString& id) {
    if (id == u"qr"_s) {
        if (Router* router = m_context.router()) {
            const ScreenContext context = m_context;
            runDetached(this,
                        router->pushPage([context]() -> QWidget* { return new ScannerScreen(context); }));
        }
    } else if (id == u"mensa"_s) {
        runDetached(this, openSheet<CanteenBookingSheet>(this, m_context, child, false));
    } else if (id == u"diario"_s) {
        runDetached(this, openSheet<FamilyDiarySheet>(this, m_context, child));
    } else if (id == u"armadietto"_s) {
        runDetached(this, openSheet<FamilyLockerSheet>(this, m_context, child));
    } else if (id == u"avvisi"_s) {
        m_context.push(AppPaths::parentCommunications);
    } else if (id == u"documenti"_s) {
        m_context.push(AppPaths::parentDocuments);
    } else if (id == u"calendario"_s) {
        m_context.push(AppPaths::parentCalendar);
    } else if (id == u"presenze"_s) {
        m_context.push(AppPaths::parentAttendanceLog);
    } else if (id == u"chat"_s) {
        openChats();
    } else if (id == u"storico"_s) {
        m_context.push(AppPaths::parentChildHistory(child.id));
    } else if (id == u"colloqui"_s) {
        m_context.push(AppPaths::parentAppointments, QVariant::fromValue(child));
    } else if (id == u"rette"_s) {
        runDetached(this, openSheet<FamilyFeesSheet>(this, m_context, child));
    }
}

void ParentDashboard::openChats() {
    // Written for a later reader of the time the hub was last opened; nothing waits for the store.
    LocalStorageService::setValue(Preferences::lastCheckedChats, Clock::now().toString(Qt::ISODateWithMs));
    m_context.push(AppPaths::parentChats);
}

void ParentDashboard::startTutorial() {
    TutorialOptions options;
    options.playCompletionSound = false;
    options.onTargetSpoken = [this](const QString& id) { return onTargetSpoken(id); };
    m_tour->start(parentHomeTourSteps(), std::move(options));
}

QCoro::Task<bool> ParentDashboard::onTargetSpoken(QString targetId) {
    if (targetId != u"mensa"_s) co_return true;
    QPointer<ParentDashboard> self(this);
    m_tour->stop();
    co_await QCoro::sleepFor(std::chrono::milliseconds(tourHandOverMs));
    if (!self || !isVisible() || m_children.isEmpty()) co_return false;
    // The first child the parent heads, else the first one listed (a guardian's).
    ChildProfile child = m_children.first();
    const QString me = m_profile ? m_profile->id : QString();
    for (const ChildProfile& candidate : m_children)
        if (candidate.parentId == me) {
            child = candidate;
            break;
        }
    auto opening = openSheet<CanteenBookingSheet>(this, m_context, child, true);
    co_await std::move(opening);
    co_return false;
}
