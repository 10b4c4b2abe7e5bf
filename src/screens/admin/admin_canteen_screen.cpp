/*
 * Builds the administrator's canteen day page: two warning banners, a day switcher, and a slot
 * holding an async body. The body reads the selected day's bookings, classes and children and
 * shows the meals per class for the kitchen. Changing day replaces the body with a new one.
 * readsOwnDay says whether the day lies outside the school's date window; if so, a per-day
 * bookings provider is invalidated each time the school's bookings settle. The banners are
 * recomputed from the cached menu plans, the tenant's booking deadline and the clock whenever the
 * day, plans, tenant or bookings change.
 */
#include "screens/admin/admin_canteen_screen.h"

#include "models/iso_date_time.h"
#include "router/router.h"
#include "screens/admin/admin_canteen_menus_screen.h"
#include "screens/admin/canteen_day_summary.h"
#include "screens/admin/canteen_settings_dialog.h"
#include "screens/admin/extra_meal_sheet.h"
#include "services/data/changed_columns_write.h"
#include "services/data/guarded_write.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/canteen_providers.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/canteen_kitchen.h"
#include "services/rules/date_window.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/clock.h"
#include "utils/italian_date.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/day_switch_row.h"
#include "widgets/error_handler.h"
#include "widgets/floating_action_button.h"
#include "widgets/list_tile.h"
#include "widgets/listen_value.h"
#include "widgets/menu_button.h"
#include "widgets/page_scaffold.h"
#include "widgets/scrolling_column.h"
#include "widgets/snackbar.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One colour gives the icon, a 10% fill and a 50% outline; the subtitle starts empty and the tile
// hidden until showBanners fills and shows it.
ListTile* banner(const QString& name, char32_t icon, QRgb colour, const QString& title, QWidget* parent) {
    auto* tile = new ListTile(title, {QString()}, parent);
    tile->setObjectName(name);
    tile->setLeadingIcon(icon, AppTheme::color(colour));
    tile->setFillColor(AppTheme::withOpacity(colour, 0.1));
    tile->setOutline(AppTheme::withOpacity(colour, 0.5));
    tile->titleLabel()->setFont(AppTheme::font(TextStyle::bodyLarge, QFont::Bold));
    Style::textColour(tile->titleLabel(), AppTheme::color(colour));
    tile->hide();
    return tile;
}

// A tenant still loading or failed passes an empty optional to fromTenant, the same as no school.
BookingDeadline deadlineOf(const state::AsyncValue<std::optional<SchoolTenant>>& tenant) {
    return BookingDeadline::fromTenant(tenant.hasValue() ? tenant.value() : std::nullopt);
}

} // namespace

AdminCanteenScreen::AdminCanteenScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_openedAt(Clock::now().time()) {
    PageScaffold scaffold(this, u"Gestione Mensa"_s, context);
    m_menu = new MenuButton(u"Altre opzioni"_s, AppTheme::color(AppTheme::textDark), scaffold.bar());
    m_menu->setObjectName(u"canteenMenuButton"_s);
    m_menu->addEntry(u"Piani Menu"_s, MaterialIcons::menu_book, AppTheme::color(Palette::orange500),
                     [this] { openMenus(); });
    m_menu->addEntry(u"Impostazioni Mensa"_s, MaterialIcons::settings, AppTheme::color(Palette::blueGrey500),
                     [this] { runDetached(this, openSettings()); });
    scaffold.bar()->addAction(m_menu);

    auto* page = new QWidget(this);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    // Room at the bottom for the floating button.
    auto* column = columnLayout(content, 12, {16, 16, 16, 88});
    m_menuExpiry = banner(u"menuExpiryBanner"_s, MaterialIcons::notification_important, Palette::orange500,
                          u"Attenzione: Scadenza Menu"_s, content);
    m_closed = banner(u"closedNumbersBanner"_s, MaterialIcons::warning, Palette::red600,
                      u"Numeri Chiusi Definitivi"_s, content);
    column->addWidget(m_menuExpiry);
    column->addWidget(m_closed);
    m_dayRow = new DaySwitchRow(Clock::today(), content);
    m_dayRow->setObjectName(u"canteenDayRow"_s);
    column->addWidget(m_dayRow);
    // The banners are redone too, since the closed-numbers check takes the selected day.
    connect(m_dayRow, &DaySwitchRow::dayChanged, this, [this] {
        showDay();
        showBanners();
    });
    m_bodySlot = new QVBoxLayout;
    m_bodySlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_bodySlot, 1);
    pageColumn->addWidget(scrollingColumn(content));
    scaffold.setBody(page);

    m_manageMenus = new FloatingActionButton(MaterialIcons::menu_book, u"Gestisci Menu"_s, page);
    m_manageMenus->setObjectName(u"manageMenusButton"_s);
    m_manageMenus->setColors(AppTheme::color(Palette::orange500), QColor(Qt::white));
    connect(m_manageMenus, &QPushButton::clicked, this, &AdminCanteenScreen::openMenus);

    state::ProviderContainer& container = context.container();
    // Plans arrive through setPlans; the tenant listener ignores its value because showBanners
    // reads the tenant itself.
    listenValue(container, supabaseMenuPlansProvider, this, &AdminCanteenScreen::setPlans);
    container.listen(currentSchoolTenantProvider, this,
                     [this](const state::AsyncValue<std::optional<SchoolTenant>>&) { showBanners(); });
    container.listen(
        supabaseLunchBookingsProvider, this,
        [this](const state::AsyncValue<QList<LunchBooking>>& bookings) {
            // Only settled values, loaded or failed, reach bookingsReloaded; loading states are
            // skipped.
            if (!bookings.isLoading()) bookingsReloaded();
        },
        false);

    // The first body and banners are built here rather than waiting for a listener.
    showDay();
    showBanners();
}

QDate AdminCanteenScreen::selectedDay() const {
    return m_dayRow->day();
}

QDateTime AdminCanteenScreen::selectedMoment() const {
    // For a page opened at 09:30, stepping to the next day gives that day at 09:30.
    return models::localMoment(selectedDay(), m_openedAt);
}

void AdminCanteenScreen::stepDay(int days) {
    // No bound: stepDay(-1) goes to the previous day, stepDay(7) a week on.
    m_dayRow->setDay(selectedDay().addDays(days));
    showDay();
    showBanners();
}

CanteenDaySummary* AdminCanteenScreen::summary() const {
    // Null while the body shows something other than a CanteenDaySummary, such as its loading or
    // error view.
    return m_body ? qobject_cast<CanteenDaySummary*>(m_body->view()) : nullptr;
}

bool AdminCanteenScreen::readsOwnDay() const {
    // Today is read on each call, so the answer can change at midnight without the selected day
    // changing.
    return !DateWindow::schoolLists(Clock::today()).contains(selectedDay());
}

void AdminCanteenScreen::showDay() {
    if (m_body) {
        m_body->hide();
        // Hidden at once but deleted later, so an old body still running an event is not destroyed
        // under it.
        m_body->deleteLater();
    }
    // Remembered so bookingsReloaded can tell when the day has crossed into or out of the window.
    m_bodyReadsOwnDay = readsOwnDay();
    const auto build = [this](const QList<LunchBooking>& bookings, const QList<SchoolClass>& classes,
                              const QList<ChildProfile>& children,
                              QWidget* shown) { return buildDay(bookings, classes, children, shown); };
    m_body = new AsyncBody(
        m_context,
        watchAll(lunchBookingsHolding(selectedDay()), supabaseClassesProvider, supabaseChildrenProvider),
        build);
    m_body->setObjectName(u"canteenDayBody"_s);
    m_bodySlot->addWidget(m_body);
}

QWidget* AdminCanteenScreen::buildDay(const QList<LunchBooking>& bookings, const QList<SchoolClass>& classes,
                                      const QList<ChildProfile>& children, QWidget* shown) {
    // The meals are recomputed on every build; the children and classes are kept for the extra
    // meal sheet.
    const canteen::MealsOfDay meals = canteen::mealsOfDay(bookings, children, classes, selectedDay());
    m_dayChildren = children;
    m_dayClasses = classes;
    // A reload keeps the cards and rows on screen (scroll and focus stay).
    if (auto* summary = qobject_cast<CanteenDaySummary*>(shown)) {
        summary->setMeals(meals);
        return summary;
    }
    QPointer<AdminCanteenScreen> self(this);
    // The callback reads m_dayChildren and m_dayClasses when pressed, so a summary reused by
    // setMeals still opens the sheet with the latest lists.
    return new CanteenDaySummary(meals, [self] {
        if (self) runDetached(self.data(), self->openExtraMeal(self->m_dayChildren, self->m_dayClasses));
    });
}

void AdminCanteenScreen::bookingsReloaded() {
    // Past midnight the day shown may have left the school's list (or come into it).
    if (readsOwnDay() != m_bodyReadsOwnDay) {
        // The body is rebuilt because the source it must read from has changed.
        showDay();
    } else if (m_bodyReadsOwnDay) {
        // A day read for itself is not in the list that reloaded: it is read again too.
        QPointer<AdminCanteenScreen> self(this);
        const QDate day = selectedDay();
        // Queued, so the invalidation runs after this listener returns rather than while the
        // container is delivering the bookings change; the day is captured as it is now.
        QMetaObject::invokeMethod(
            this,
            [self, day] {
                if (self) self->m_context.container().invalidate(supabaseDayLunchBookingsProvider, day);
            },
            Qt::QueuedConnection);
    }
    // Redone on each reload, since the clock may have passed the deadline since the last one.
    showBanners();
}

void AdminCanteenScreen::setPlans(const QList<MenuPlan>& plans) {
    m_plans = plans;
    showBanners();
}

void AdminCanteenScreen::showBanners() {
    const QDateTime now = Clock::now();
    // A value only when canteen::menuExpiry finds the plans ending soon; the subtitle is filled
    // just then.
    const std::optional<canteen::MenuExpiry> expiry = canteen::menuExpiry(m_plans, now.date());
    if (expiry)
        m_menuExpiry->setSubtitles({u"Il menu mensa scade tra "_s + QString::number(expiry->daysLeft) +
                                    u" giorni (il "_s +
                                    ItalianDate::format(expiry->lastDay, u"dd/MM/yyyy"_s) +
                                    u"). Ricordati di caricarne uno nuovo!"_s});
    m_menuExpiry->setVisible(expiry.has_value());

    // Read rather than watched here; the tenant listener in the constructor calls this again when
    // it changes.
    const BookingDeadline deadline = deadlineOf(m_context.container().read(currentSchoolTenantProvider));
    // The closed banner depends on the deadline, the selected day and the current time.
    const bool closed = canteen::numbersClosed(deadline, selectedDay(), now);
    if (closed)
        m_closed->setSubtitles({u"Le ore "_s + deadline.displayText() +
                                u" sono passate. I genitori non possono più aggiungere prenotazioni per "
                                "oggi. Procedi pure con gli ordini."_s});
    m_closed->setVisible(closed);
}

QCoro::Task<> AdminCanteenScreen::openExtraMeal(QList<ChildProfile> children, QList<SchoolClass> classes) {
    auto sheet = ::openSheet<ExtraMealSheet>(this, m_context, static_cast<QWidget*>(this), selectedMoment(),
                                             std::move(children), std::move(classes));
    co_await std::move(sheet);
}

QCoro::Task<> AdminCanteenScreen::openSettings() {
    state::ProviderContainer& container = m_context.container();
    const auto tenant = container.read(currentSchoolTenantProvider);
    // Only once the school is known: a deadline written over an unknown one could undo another change.
    if (!tenant.hasValue() || !tenant.value()) co_return;
    QPointer<AdminCanteenScreen> self(this);
    // The deadline the dialog opens with, kept while it is open: another administrator's change since is
    // not overwritten, and after a conflict the next "Salva" replaces it knowingly.
    const OpenedColumns opened(
        {{u"canteen_booking_deadline"_s, tenant.value()->canteenBookingDeadline
                                             ? QJsonValue(*tenant.value()->canteenBookingDeadline)
                                             : QJsonValue(QJsonValue::Null)}});
    // Captures the container by reference and the opened columns by copy; with no signed-in school
    // it throws before writing.
    CanteenSettingsDialog::Save save = [&container, opened](QTime chosen) -> QCoro::Task<> {
        const QJsonObject values{
            {u"canteen_booking_deadline"_s, BookingDeadline::fromTime(chosen).storedText()}};
        const std::optional<SignedInSchool> school = co_await signedInSchool(container);
        if (!school) throw std::runtime_error("Utente non trovato");
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        std::function<void()> reload = [&container] { container.invalidate(currentSchoolTenantProvider); };
        // After a successful update, the tenant provider is invalidated so the banners and the
        // next dialog read the new deadline; reloadOnStale is given the same callback.
        auto updating = reloadOnStale(service.updateSchoolTenant(school->schoolId, values, opened), reload);
        co_await std::move(updating);
        reload();
    };
    auto asking = CanteenSettingsDialog::ask(this, deadlineOf(tenant), std::move(save));
    const bool saved = co_await std::move(asking);
    // No snackbar once the screen is destroyed or hidden, as after navigating away.
    if (saved && self && self->isVisible())
        Snackbar::show(self, u"Impostazioni salvate con successo!"_s, SnackbarKind::Success);
}

void AdminCanteenScreen::openMenus() {
    Router* router = m_context.router();
    // Without a router, nothing opens.
    if (!router) return;
    // Copied, so the page factory holds no reference to this screen.
    const ScreenContext context = m_context;
    runDetached(this,
                router->pushPage([context]() -> QWidget* { return new AdminCanteenMenusScreen(context); }));
}
