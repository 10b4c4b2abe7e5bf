#include "tumbleweft_app.h"

#include "router/router.h"
#include "router/router_view.h"
#include "routes/app_router.h"
#include "services/providers/school_data_refresh.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "utils/freed_memory.h"
#include "widgets/desktop_input.h"
#include "widgets/page_bar.h"
#include "widgets/window_placement.h"

#include <QGuiApplication>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TumbleweftApp::TumbleweftApp(Options options, QWidget* parent)
    : QWidget(parent)
    , m_container(std::make_unique<state::ProviderContainer>())
    , m_refresh(std::move(options.refresh))
    , m_lastState(QGuiApplication::applicationState()) {
    setObjectName(u"tumbleweftApp"_s);
    desktop_input::install();
    setWindowTitle(windowTitleFor({}));
    setMinimumSize(WindowPlacement::minimumSize());
    if (!m_refresh)
        m_refresh = [](state::ProviderContainer& container) { invalidateAllSupabaseData(container); };
    m_container->setState(appEnvironmentProvider, options.environment);

    m_router = appRouter(*m_container, options.platformRoute);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new RouterView(*m_router, this);
    layout->addWidget(m_view);
    // After the navigation settles: the new page is built and shown by then.
    // A chat room or gallery pushed (or popped) without a location of its own changes the page alone.
    connect(m_router.get(), &Router::currentPageChanged, this,
            [this] { QTimer::singleShot(0, this, &TumbleweftApp::followPageTitle); });
    // A page that closed is deleted in the next turns of the event loop; once the navigation has been
    // still for a moment, its memory is returned if it was much (see returnFreedMemory).
    m_memoryTrim = new QTimer(this);
    m_memoryTrim->setSingleShot(true);
    m_memoryTrim->setInterval(1000);
    connect(m_memoryTrim, &QTimer::timeout, this, [] { returnFreedMemory(); });
    connect(m_router.get(), &Router::locationChanged, m_memoryTrim, qOverload<>(&QTimer::start));

    // Runs whatever page is shown and whether or not anyone is signed in; the first tick comes one
    // interval after start.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(options.refreshInterval);
    connect(m_refreshTimer, &QTimer::timeout, this, &TumbleweftApp::refreshSchoolData);
    m_refreshTimer->start();

    m_seenActive = m_lastState == Qt::ApplicationActive;
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &TumbleweftApp::onApplicationStateChanged);
}

TumbleweftApp::~TumbleweftApp() {
    m_refreshTimer->stop();
    // Pages hold the container and the router: let them go first.
    delete m_view;
    m_view = nullptr;
    m_router.reset();
}

QString TumbleweftApp::windowTitleFor(const QString& pageTitle) {
    return pageTitle.isEmpty() ? u"Pimbrook"_s : u"Pimbrook — "_s + pageTitle;
}

void TumbleweftApp::followPageTitle() {
    if (m_titleBar) disconnect(m_titleBar, &PageBar::titleChanged, this, nullptr);
    QWidget* page = m_router ? m_router->currentPage() : nullptr;
    m_titleBar = nullptr;
    if (page) {
        for (auto* bar : page->findChildren<PageBar*>()) {
            if (bar->isVisibleTo(page) && !bar->title().isEmpty()) {
                m_titleBar = bar;
                break;
            }
        }
    }
    if (m_titleBar)
        connect(m_titleBar, &PageBar::titleChanged, this,
                [this](const QString& title) { setWindowTitle(windowTitleFor(title)); });
    setWindowTitle(windowTitleFor(m_titleBar ? m_titleBar->title() : QString()));
}

void TumbleweftApp::refreshSchoolData() {
    m_refresh(*m_container);
}

void TumbleweftApp::onApplicationStateChanged(Qt::ApplicationState state) {
    // Only a return to the foreground counts; becoming active for the first time is the start itself.
    const bool returned =
        state == Qt::ApplicationActive && m_lastState != Qt::ApplicationActive && m_seenActive;
    m_lastState = state;
    if (state == Qt::ApplicationActive) m_seenActive = true;
    if (returned) refreshSchoolData();
}
