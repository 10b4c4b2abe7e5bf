#include "screens/admin/admin_onboarding_screen.h"

#include "models/school_setup.h"
#include "router/router.h"
#include "screens/admin/logo_picker.h"
#include "screens/admin/onboarding_canteen_page.h"
#include "screens/admin/onboarding_details_page.h"
#include "screens/admin/onboarding_heading.h"
#include "services/data/supabase_data_service.h"
#include "services/platform/app_paths.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/error_log.h"
#include "utils/run_detached.h"
#include "widgets/error_handler.h"
#include "widgets/page_scaffold.h"
#include "widgets/progress_button.h"
#include "widgets/scrolling_column.h"
#include "widgets/sliding_step_stack.h"
#include "widgets/weekly_hours_editor.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

constexpr int lastPage = 2;

std::optional<QString> signedInSchool(state::ProviderContainer& container) {
    const auto profile = container.read(currentUserProfileProvider);
    if (!profile.hasValue() || !profile.value() || profile.value()->schoolId.isEmpty()) return std::nullopt;
    return profile.value()->schoolId;
}

} // namespace

AdminOnboardingScreen::AdminOnboardingScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    // Reached at sign-in there is nothing to go back to; showEvent decides once the page is placed.
    PageScaffold scaffold(this, u"Configurazione Iniziale"_s, context, {.backArrow = false});
    m_bar = scaffold.bar();
    m_skip = new QPushButton(u"Salta per ora"_s, m_bar);
    m_skip->setObjectName(u"skipButton"_s);
    Style::button(m_skip, ButtonVariant::text);
    connect(m_skip, &QPushButton::clicked, this, [this] { runDetached(this, save(true)); });
    m_bar->addAction(m_skip);

    m_pages = new SlidingStepStack(slideMs, this);
    m_pages->setObjectName(u"onboardingPages"_s);
    m_details = new OnboardingDetailsPage;
    m_canteen = new OnboardingCanteenPage;
    // The bottom bar never covers the last field: every page ends with room to scroll past it.
    m_pages->addWidget(scrollingColumn(m_details, readableColumnWidth, m_pages));
    m_pages->addWidget(scrollingColumn(buildHoursPage(), readableColumnWidth, m_pages));
    m_pages->addWidget(scrollingColumn(m_canteen, readableColumnWidth, m_pages));
    scaffold.setBody(m_pages);
    scaffold.column()->addWidget(buildBottomBar());
    showPage(0);
}

QWidget* AdminOnboardingScreen::buildHoursPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(onboardingHeading(MaterialIcons::calendar_month, u"Orari di Apertura"_s,
                                        u"Imposta i giorni e gli orari standard di apertura della scuola."_s,
                                        AppTheme::primary, page));
    m_hours = new WeeklyHoursEditor(page);
    m_hours->setObjectName(u"weeklyHoursEditor"_s);
    column->addWidget(m_hours);
    column->addStretch(1);
    return page;
}

QWidget* AdminOnboardingScreen::buildBottomBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(u"onboardingBottomBar"_s);
    Style::surface(
        bar,
        {.background = Qt::white, .border = AppTheme::color(AppTheme::divider), .borderOnTopOnly = true});
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 12, 24, 16);
    row->setSpacing(12);
    m_back = new QPushButton(u"Indietro"_s, bar);
    m_back->setObjectName(u"backButton"_s);
    Style::button(m_back, ButtonVariant::outlined);
    connect(m_back, &QPushButton::clicked, this, &AdminOnboardingScreen::previous);
    row->addWidget(m_back, 1);
    m_next = new ProgressButton(u"Continua"_s, bar);
    m_next->setObjectName(u"nextButton"_s);
    Style::button(m_next, ButtonVariant::primary);
    // Driven here rather than as the button's own action: a page change renames it while it runs.
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (currentPage() == lastPage)
            runDetached(this, save(false));
        else
            next();
    });
    row->addWidget(m_next, 2);
    return bar;
}

void AdminOnboardingScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Router* router = m_context.router();
    if (router && router->canPop() && router->currentPage() == this)
        m_bar->setBackAction([context = m_context] { context.pop(); });
    if (!m_started) {
        m_started = true;
        runDetached(this, load());
    }
}

QCoro::Task<> AdminOnboardingScreen::load() {
    QPointer<AdminOnboardingScreen> self(this);
    state::ProviderContainer& container = m_context.container();
    std::optional<AppUser> profile;
    try {
        profile = co_await container.future(currentUserProfileProvider);
    } catch (const std::exception& error) {
        logError(u"Profilo non disponibile: "_s, error);
    }
    if (!self) co_return;
    if (!profile || profile->schoolId.isEmpty()) {
        close();
        co_return;
    }
    // A school that cannot be read leaves the defaults, without a message: the wizard still works.
    try {
        const std::optional<QJsonObject> row = co_await container.future(currentSchoolTenantProvider);
        if (self && row) {
            const SchoolTenant tenant = SchoolTenant::fromJson(*row);
            const SchoolSetup setup = SchoolSetup::fromTenant(tenant);
            m_details->setValue(setup);
            m_details->logo()->setCurrentUrl(tenant.logoUrl);
            m_hours->setValue(setup.week);
            m_canteen->setValue(setup.canteenEnabled, setup.bookingDeadline);
        }
    } catch (const std::exception& error) {
        logError(u"Scuola non letta, restano i valori iniziali: "_s, error);
    }
    if (!self) co_return;
    m_loaded = true;
    Q_EMIT loaded();
}

void AdminOnboardingScreen::close() {
    Router* router = m_context.router();
    if (router && router->canPop())
        m_context.pop();
    else
        m_context.go(AppPaths::login);
}

int AdminOnboardingScreen::currentPage() const {
    return m_pages->currentIndex();
}

void AdminOnboardingScreen::next() {
    if (currentPage() == 0 && !m_details->validate()) return;
    showPage(currentPage() + 1);
}

void AdminOnboardingScreen::previous() {
    if (currentPage() > 0) showPage(currentPage() - 1);
}

void AdminOnboardingScreen::showPage(int index) {
    m_pages->slideTo(index);
    m_back->setVisible(index > 0);
    const QString action = index == lastPage ? u"Completa Configurazione"_s : u"Continua"_s;
    m_next->setText(action);
    m_next->setAccessibleName(action);
}

SchoolSetup AdminOnboardingScreen::collect() const {
    SchoolSetup setup;
    m_details->fill(setup);
    setup.week = m_hours->value();
    setup.canteenEnabled = m_canteen->canteenEnabled();
    setup.bookingDeadline = m_canteen->deadline();
    return setup;
}

QCoro::Task<> AdminOnboardingScreen::save(bool skipped) {
    if (m_saving) co_return;
    QPointer<AdminOnboardingScreen> self(this);
    const ScreenContext context = m_context;
    const SchoolSetup setup = collect();
    const std::optional<QString> logo = m_details->logo()->pickedFile();
    setSaving(true);
    try {
        const std::optional<QString> schoolId = signedInSchool(context.container());
        if (!schoolId) throw std::runtime_error("School ID non trovato");
        const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
        if (skipped)
            co_await service.skipSchoolSetup(*schoolId);
        else
            co_await service.completeSchoolSetup(*schoolId, setup, logo);
        context.container().invalidate(currentSchoolTenantProvider);
        if (self) {
            Router* router = context.router();
            if (router && router->canPop())
                context.pop();
            else
                context.go(AppPaths::schoolTransition(u"admin"_s));
        }
    } catch (const std::exception& error) {
        if (self) ErrorHandler::showError(self, error);
    }
    if (self) setSaving(false);
}

void AdminOnboardingScreen::setSaving(bool saving) {
    m_saving = saving;
    m_skip->setEnabled(!saving);
    m_back->setEnabled(!saving);
    m_next->setBusy(saving);
}
