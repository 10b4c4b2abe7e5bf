/*
 * Runs the administrator's first-run set-up as three sliding pages (details, weekly hours,
 * canteen) with a bottom bar for back and next and a skip action in the top bar. load reads the
 * school record fresh once the screen is shown, fills the pages and keeps that snapshot in
 * m_opening; save later hands the snapshot to the service so the write can be checked against what
 * was read. next validates only the details page and, on the last page, saves instead of moving
 * on. save gathers the pages, runs the write through FormSave, which disables the guarded inputs
 * while it runs, reloads the school record, drops the logo from the image cache and then leaves
 * the wizard.
 */
#include "screens/admin/admin_onboarding_screen.h"

#include "models/school_setup.h"
#include "router/router.h"
#include "screens/admin/onboarding_canteen_page.h"
#include "screens/admin/onboarding_conflict.h"
#include "screens/admin/onboarding_details_page.h"
#include "screens/admin/onboarding_heading.h"
#include "services/data/guarded_write.h"
#include "services/data/supabase_data_service.h"
#include "services/platform/app_paths.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/error_log.h"
#include "utils/run_detached.h"
#include "widgets/box_layouts.h"
#include "widgets/form_save.h"
#include "widgets/image_picker.h"
#include "widgets/load_when_shown.h"
#include "widgets/network_image.h"
#include "widgets/page_scaffold.h"
#include "widgets/progress_button.h"
#include "widgets/scrolling_column.h"
#include "widgets/sliding_step_stack.h"
#include "widgets/weekly_hours_editor.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The index of the canteen page, the third one added in the constructor; adding or reordering
// pages means changing it.
constexpr int lastPage = 2;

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
    // Skip goes through the same save as completing, with skipped set, so it shares the busy check
    // and the navigation that follows.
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
    // Must come after buildBottomBar, because showPage sets m_back and m_next, which only exist
    // once the bar is built.
    showPage(0);

    // Everything that feeds the write waits while it runs.
    m_save = new FormSave(this, context, {});
    m_save->guard({m_skip, m_back});
    m_save->guard(m_details->inputs());
    m_save->guard({m_hours, m_canteen});
    m_save->setBusyLook([next = m_next](bool busy) { next->setBusy(busy); });
    loadWhenShown(this, [this] { return load(); });
}

bool AdminOnboardingScreen::isSaving() const {
    return m_save->isSaving();
}

QWidget* AdminOnboardingScreen::buildHoursPage() {
    auto* page = new QWidget;
    QVBoxLayout* column = onboardingColumn(
        page,
        {MaterialIcons::calendar_month, u"Orari di Apertura"_s,
         u"Imposta i giorni e gli orari standard di apertura della scuola."_s, AppTheme::primary},
        16);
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
    auto* row = rowLayout(bar, 12, {24, 12, 24, 16});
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
        // On the last page the same button saves; elsewhere it advances, so its meaning follows
        // the page it was clicked on.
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
    // Checked on every show: the back action is set only when there is a page beneath and this
    // screen is the one on top; the context is copied into the action.
    if (router && router->canPop() && router->currentPage() == this)
        m_bar->setBackAction([context = m_context] { context.pop(); });
}

QCoro::Task<> AdminOnboardingScreen::load() {
    // Every await may outlive the widget, so self is checked after each one and the context is
    // copied up front so it stays usable.
    QPointer<AdminOnboardingScreen> self(this);
    const ScreenContext context = m_context;
    const std::optional<SignedInSchool> school = co_await signedInSchoolOrNone(context.container());
    if (!self) co_return;
    if (!school) {
        // Without a school there is nothing to set up: the wizard pops, or goes to login when
        // there is nothing to pop.
        close();
        co_return;
    }
    // Read fresh, not from the cached school record: a profile saved a moment ago would otherwise come
    // back as it was and be written over. A school that cannot be read leaves the defaults, without a
    // message: the wizard still works.
    try {
        const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
        const SchoolTenant tenant = co_await service.getSchoolTenant(school->schoolId);
        // If the widget went away during the read, nothing is filled and the co_return below ends
        // the load.
        if (self) {
            const SchoolSetup setup = SchoolSetup::fromTenant(tenant);
            // Kept for the page's life: the save writes only what the pages changed since, guarded by
            // what the row held, and a conflict moves the guard on to what it holds now.
            m_opening =
                SupabaseDataService::SetupOpening{setup, OpenedColumns(SchoolSetup::storedColumns(tenant))};
            m_details->setValue(setup);
            m_details->logo()->setCurrentUrl(tenant.logoUrl);
            m_hours->setValue(setup.week);
            m_canteen->setValue(setup.canteenEnabled, setup.bookingDeadline);
        }
    } catch (const std::exception& error) {
        logError(u"Scuola non letta, restano i valori iniziali: "_s, error);
    }
    if (!self) co_return;
    // Set even when the read failed, so anything waiting on loaded is not held back by an
    // unreadable school.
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
    // Only the details page blocks on validation; the hours and canteen pages always let the user
    // move on.
    if (currentPage() == 0 && !m_details->validate()) return;
    showPage(currentPage() + 1);
}

void AdminOnboardingScreen::previous() {
    // On the first page the back button is hidden and the call does nothing.
    if (currentPage() > 0) showPage(currentPage() - 1);
}

void AdminOnboardingScreen::showPage(int index) {
    m_pages->slideTo(index);
    m_back->setVisible(index > 0);
    // Both the text and the accessible name change, so the last page's label also reaches
    // assistive tools.
    const QString action = index == lastPage ? u"Completa Configurazione"_s : u"Continua"_s;
    m_next->setText(action);
    m_next->setAccessibleName(action);
}

// Starts from a default SchoolSetup and lets the details page fill its part before the hours and
// canteen values are set.
SchoolSetup AdminOnboardingScreen::collect() const {
    SchoolSetup setup;
    m_details->fill(setup);
    setup.week = m_hours->value();
    setup.canteenEnabled = m_canteen->canteenEnabled();
    setup.bookingDeadline = m_canteen->deadline();
    return setup;
}

QCoro::Task<> AdminOnboardingScreen::save(bool skipped) {
    // A second click while a write runs returns at once, so only one write is ever started.
    if (m_save->isSaving()) co_return;
    QPointer<AdminOnboardingScreen> self(this);
    const ScreenContext context = m_context;
    const SchoolSetup setup = collect();
    // Everything the write needs is read from the widgets before any await, since the lambda may
    // run after the screen is gone.
    const std::optional<QString> logo = m_details->logo()->pickedFile();
    const std::optional<QString> shownLogo = m_details->logo()->currentUrl();
    const std::optional<SupabaseDataService::SetupOpening> opening = m_opening;
    // Shared, so the copy of the lambda that FormSave runs and this coroutine see the same slot;
    // it stays empty when skipping or when the write fails.
    auto stored = std::make_shared<std::optional<QString>>();
    auto write = [context, skipped, setup, logo, opening, stored]() -> QCoro::Task<> {
        const std::optional<SignedInSchool> school = co_await signedInSchool(context.container());
        if (!school) throw std::runtime_error("School ID non trovato");
        const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
        state::ProviderContainer* container = &context.container();
        try {
            if (skipped)
                co_await service.skipSchoolSetup(school->schoolId);
            else
                *stored = co_await service.completeSchoolSetup(school->schoolId, setup, logo, opening);
        } catch (const EditConflictError& conflict) {
            container->invalidate(currentSchoolTenantProvider);
            throw OnboardingConflictError(conflict.current());
        } catch (const StaleWriteError&) {
            container->invalidate(currentSchoolTenantProvider);
            throw;
        }
        // Reloaded on success as well, so every screen reading the school sees the completed
        // set-up.
        container->invalidate(currentSchoolTenantProvider);
    };
    auto running = m_save->run(std::move(write));
    const bool saved = co_await std::move(running);
    // A new picture under the logo's one name: nothing may keep showing the old one.
    if (*stored) {
        ImageCache::instance().evict(QUrl(**stored));
        if (shownLogo) ImageCache::instance().evict(QUrl(*shownLogo));
    }
    // Leaves only when the write succeeded and the screen still exists; on failure the pages stay
    // as typed.
    if (!self || !saved) co_return;
    Router* router = context.router();
    if (router && router->canPop())
        context.pop();
    else
        context.go(AppPaths::schoolTransition(u"admin"_s));
}
