/*
 * Shows one child's canteen menu for a chosen day, with a button that books or cancels that day's
 * lunch. Menu plans and bookings come from providers covering fixed date windows; a day outside
 * either window is read on its own by readDay into m_read, which is used only while its day is
 * still the selected one. refresh recomputes title, booked mark and button from whatever is known,
 * and is called after each change of day, list state, tenant or single-day read. act refreshes
 * first, then asks through LunchDialog, which runs writeBooking or cancelBooking. In tour mode the
 * tour starts once the lists and the tenant are read.
 */
#include "screens/parent/canteen_booking_sheet.h"

#include "screens/parent/canteen_sheet_tour.h"
#include "screens/parent/lunch_dialog.h"
#include "services/providers/canteen_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/date_window.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/clock.h"
#include "utils/error_log.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/day_switch_row.h"
#include "widgets/desktop_input.h"
#include "widgets/list_tile.h"
#include "widgets/modal_overlay.h"
#include "widgets/school_ui_components.h"
#include "widgets/scrolling_column.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"
#include "widgets/tinted_icon_circle.h"
#include "widgets/tour_host.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Days in this window are answered by the bookings provider; any other day needs a read of its
// own.
bool inBookingList(QDate day) {
    return DateWindow::schoolLists(Clock::today()).contains(day);
}

// Days in this window are answered by the menu plans provider; any other day needs its plans read
// on their own.
bool inPlanList(QDate day) {
    return DateWindow::fromSchoolYear(Clock::today()).contains(day);
}

// Used both by the lists' error card and by a single day's failed read.
const QString canteenUnread = QStringLiteral("Impossibile caricare il menu e le prenotazioni.");

// A flat list row: the course in small coloured capitals over the dish.
QWidget* menuRow(const QString& label, const QString& dish, char32_t icon, QRgb colour, QWidget* parent) {
    // The tile gets exactly one subtitle, the dish, so constFirst below is that label; only the
    // heading is upper-cased.
    auto* row = new ListTile(label.toUpper(), {dish}, parent);
    row->setObjectName(u"menuRow"_s);
    row->setFlat(true);
    row->setRowPadding({0, 6, 0, 6});
    row->setLeadingIcon(icon, AppTheme::color(colour), 48);
    QLabel* heading = row->titleLabel();
    heading->setObjectName(u"menuLabel"_s);
    heading->setFont(AppTheme::font(TextStyle::caption, QFont::Bold));
    Style::textColour(heading, AppTheme::color(colour));
    QLabel* food = row->subtitleLabels().constFirst();
    food->setObjectName(u"menuDishLabel"_s);
    food->setFont(AppTheme::font(TextStyle::bodyLarge, QFont::Bold));
    Style::textColour(food, AppTheme::color(AppTheme::textDark));
    // The accessible name keeps the label as given, not upper-cased.
    row->setAccessibleName(label + u": "_s + dish);
    return row;
}

// Writes the booking of `day`, unless the day as read now is booked already (the other parent, since
// the sheet was drawn): then `bookedMeanwhile` is set and nothing is written, so that booking and its
// note for the kitchen stay. Nobody signed in is a failure like any other.
QCoro::Task<> writeBooking(ScreenContext context, QString childId, QDate day, QString notes,
                           std::shared_ptr<bool> bookedMeanwhile) {
    state::ProviderContainer& container = context.container();
    // With nobody signed in this throws, which the dialog running the write treats as a failed
    // write.
    const std::optional<SignedInSchool> school = co_await signedInSchool(container);
    if (!school) throw std::runtime_error("no signed-in profile");
    const SupabaseDataService service = container.read(supabaseDataServiceProvider);
    // Reads only this one day's bookings, fresh, just before deciding whether to write.
    auto reading = service.getLunchBookings(school->schoolId, DateWindow::day(day));
    const QList<LunchBooking> booked = co_await std::move(reading);
    *bookedMeanwhile = canteen::bookingOfDay(booked, childId, day).has_value();
    if (!*bookedMeanwhile) {
        const LunchBooking booking = canteen::newBooking(childId, day, Clock::now(), notes);
        co_await service.upsertLunchBooking(school->schoolId, booking);
    }
    // Invalidated in both branches, so the sheet's bookings list reloads even when nothing was
    // written.
    container.invalidate(supabaseLunchBookingsProvider);
}

// By child and day: the other parent may have booked the day again meanwhile, under another id.
QCoro::Task<> cancelBooking(ScreenContext context, QString childId, QDate day) {
    state::ProviderContainer& container = context.container();
    const SupabaseDataService service = container.read(supabaseDataServiceProvider);
    // Cancels by child and day rather than by booking id, so a booking made again meanwhile is the
    // one cancelled.
    co_await service.cancelLunchBooking(childId, day);
    container.invalidate(supabaseLunchBookingsProvider);
}

} // namespace

CanteenBookingSheet::CanteenBookingSheet(const ScreenContext& context, const ChildProfile& child,
                                         bool tourMode, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_child(child)
    , m_tourMode(tourMode) {
    setObjectName(u"CanteenBookingSheet"_s);
    // Created before the scaffold so the day row and the button can be attached to it as they are
    // built.
    m_tour = new TourHost(this);
    // Room on the right of the title for the sheet's round close button.
    SheetScaffold scaffold(this, u"Menu Mensa"_s, QString(),
                           {.icon = IconData::material(MaterialIcons::restaurant_menu),
                            .iconColour = AppTheme::color(Palette::orange500),
                            .spacing = 12,
                            .titleEndRoom = 48});
    QVBoxLayout* column = scaffold.column();
    m_titleIcon = scaffold.titleIcon();
    m_title = scaffold.titleLabel();
    m_title->setObjectName(u"canteenTitleLabel"_s);
    // Sits at the end of the title row; refresh shows it only while the day is booked.
    m_bookedMark = new UniversalIcon(IconData::material(MaterialIcons::check_circle),
                                     AppTheme::color(Palette::green500), 28, this);
    m_bookedMark->setObjectName(u"bookedMark"_s);
    m_bookedMark->setAccessibleName(u"Prenotato"_s);
    scaffold.titleRow()->addWidget(m_bookedMark);

    // The day row starts on today.
    m_dayRow = new DaySwitchRow(Clock::today(), this);
    m_dayRow->setObjectName(u"canteenDateRow"_s);
    m_tour->attach(u"canteen_date"_s, m_dayRow);
    column->addWidget(m_dayRow);
    // Order matters: start a read for a day outside the windows, redraw the button (hidden until
    // the day is known), then rebuild the body, which shows progress for an unread day.
    connect(m_dayRow, &DaySwitchRow::dayChanged, this, [this] {
        readDayIfNeeded();
        refresh();
        m_body->rebuild();
    });
    column->addWidget(Style::dividerLine(this));

    m_action = new QPushButton(this);
    m_action->setObjectName(u"canteenActionButton"_s);
    m_action->setFixedHeight(56);
    m_tour->attach(u"canteen_book"_s, m_action);
    // Its dialog covers it while the booking runs; a double click is one press.
    desktop_input::markSubmitButton(m_action);
    connect(m_action, &QPushButton::clicked, this, [this] { runDetached(this, act()); });

    // The menu plans and the bookings are what the sheet is about: until they are read, and when they
    // cannot be, it shows progress or an error card with its retry, and no button.
    m_body = new AsyncBody(
        context, watchAll(supabaseMenuPlansProvider, supabaseLunchBookingsProvider),
        [this](const QList<MenuPlan>& plans, const QList<LunchBooking>& bookings) {
            // dayView also stores the lists and redraws the button, so the body and the button
            // come from the same answer.
            return dayView(plans, bookings);
        },
        // The bookings are empty until the profile is read: no answer yet.
        {.error = AsyncBody::errorCard(canteenUnread), .waitForProfile = true, .settledFirst = true});
    connect(m_body, &AsyncBody::stateChanged, this, [this](AsyncBody::State state) {
        // Any state other than data (loading or error) counts as unread, which hides the button
        // through isDayShown.
        m_listsRead = state == AsyncBody::State::data;
        refresh();
        m_tour->contentChanged();
    });
    // Taken once here in case the body already holds data when it is created.
    m_listsRead = m_body->state() == AsyncBody::State::data;
    column->addWidget(m_body, 1);
    column->addWidget(m_action);

    // The deadline is read at every redraw; a tenant that arrives after the sheet opened redraws it too.
    context.container().listen(currentSchoolTenantProvider, this,
                               [this](const state::AsyncValue<std::optional<SchoolTenant>>&) { refresh(); });
    // First draw, before any list may have arrived.
    refresh();

    if (tourMode) startTour();
}

QDate CanteenBookingSheet::selectedDay() const {
    return m_dayRow->day();
}

QString CanteenBookingSheet::titleText() const {
    return m_title->text();
}

// True only when refresh found a booking for a day whose bookings are known.
bool CanteenBookingSheet::isBookedShown() const {
    return m_booking.has_value();
}

// Reads back the headings of the menu last built; empty when no menu view has been built.
QStringList CanteenBookingSheet::menuLabels() const {
    QStringList labels;
    if (!m_menu) return labels;
    for (const QLabel* label : m_menu->findChildren<QLabel*>(u"menuLabel"_s))
        labels.append(label->text());
    return labels;
}

QStringList CanteenBookingSheet::menuDishes() const {
    QStringList dishes;
    if (!m_menu) return dishes;
    for (const QLabel* label : m_menu->findChildren<QLabel*>(u"menuDishLabel"_s))
        dishes.append(label->text());
    return dishes;
}

bool CanteenBookingSheet::isNoMenuShown() const {
    return m_menu && m_menu->findChild<QLabel*>(u"noMenuLabel"_s) != nullptr;
}

bool CanteenBookingSheet::isDayShown() const {
    // Nothing is shown as known while the lists are loading or failed, even for a day read on its
    // own.
    if (!m_listsRead) return false;
    const QDate day = selectedDay();
    // A day inside both windows is answered by the lists; any other needs a successful read of
    // that same day.
    if (inPlanList(day) && inBookingList(day)) return true;
    return m_read && m_read->day == day && !m_read->failed;
}

QWidget* CanteenBookingSheet::dayView(const QList<MenuPlan>& plans, const QList<LunchBooking>& bookings) {
    m_plans = plans;
    m_bookings = bookings;
    // Set here as well so the isDayShown check below sees the lists as read.
    m_listsRead = true;
    refresh();
    const QDate day = selectedDay();
    if (!isDayShown()) {
        // A day outside the lists: read for itself, or its read failed.
        if (m_read && m_read->day == day && m_read->failed)
            return new SchoolErrorWidget(canteenUnread, [this] { readDayIfNeeded(true); });
        return asyncLoadingView();
    }
    m_menu = menuView(canteen::menuOfDay(plansOfDay(), day));
    return m_menu;
}

BookingDeadline CanteenBookingSheet::deadline() const {
    const auto tenant = m_context.container().read(currentSchoolTenantProvider);
    // An unread or failed tenant falls back to what fromTenant makes of no tenant.
    return BookingDeadline::fromTenant(tenant.hasValue() ? tenant.value() : std::nullopt);
}

QList<MenuPlan> CanteenBookingSheet::plansOfDay() const {
    const QDate day = selectedDay();
    // Plans come from the list for a day in its window, otherwise from a read of this same day,
    // otherwise none.
    if (inPlanList(day)) return m_plans;
    if (m_read && m_read->day == day && m_read->plans) return *m_read->plans;
    return {};
}

QList<LunchBooking> CanteenBookingSheet::bookingsOfDay() const {
    const QDate day = selectedDay();
    // Same choice as plansOfDay, for the bookings and their own window.
    if (inBookingList(day)) return m_bookings;
    if (m_read && m_read->day == day && m_read->bookings) return *m_read->bookings;
    return {};
}

void CanteenBookingSheet::refresh() {
    const QDate day = selectedDay();
    const bool known = isDayShown();
    // A booking is looked up only when the day's bookings are known, so an unread day never shows
    // as booked.
    m_booking = known ? canteen::bookingOfDay(bookingsOfDay(), m_child.id, day) : std::nullopt;
    const bool booked = m_booking.has_value();
    m_title->setText(booked ? u"Pasto Prenotato!"_s : u"Menu Mensa"_s);
    m_titleIcon->setColor(AppTheme::color(booked ? Palette::green500 : Palette::orange500));
    m_bookedMark->setVisible(booked);
    // No button for a day whose booking is not known: it would offer to book a day already booked.
    m_action->setVisible(known);
    if (!known) {
        m_action->setText(QString());
        m_action->setEnabled(false);
        return;
    }

    const BookingDeadline limit = deadline();
    // The state combines whether the day is booked with whether the deadline locks it at this
    // moment.
    m_state = canteen::buttonState(booked, limit.locksDay(day, Clock::now()));
    m_action->setText(canteen::buttonText(m_state, limit));
    switch (m_state) {
    case canteen::ButtonState::book:
        Style::button(m_action, ButtonVariant::primary, {.colour = AppTheme::color(Palette::orange500)});
        break;
    case canteen::ButtonState::cancel:
        Style::button(m_action, ButtonVariant::primary, {.colour = AppTheme::color(AppTheme::errorRed)});
        break;
    case canteen::ButtonState::bookedLocked:
    case canteen::ButtonState::closed:
        Style::button(m_action, ButtonVariant::primary, {.colour = AppTheme::color(Palette::grey400)});
        break;
    }
    // Only book and cancel can be pressed; bookedLocked and closed show grey and disabled.
    m_action->setEnabled(m_state == canteen::ButtonState::book || m_state == canteen::ButtonState::cancel);
}

QWidget* CanteenBookingSheet::menuView(const std::optional<DailyMenuPlan>& menu) {
    auto* view = new QWidget;
    view->setObjectName(u"canteenMenu"_s);
    auto* rows = columnLayout(view, 4, {0, 8, 0, 8});
    // No plan for the day shows a note instead of rows.
    if (!menu) {
        QLabel* none = centredNote(u"Nessun menu speciale inserito per questa data."_s, u"noMenuLabel"_s,
                                   TextStyle::bodyLarge);
        rows->addSpacing(24);
        rows->addWidget(none);
    } else {
        // Breakfast and bread rows are optional; the other courses are always shown, even with
        // empty text.
        if (!menu->breakfast.isEmpty())
            rows->addWidget(
                menuRow(u"Colazione"_s, menu->breakfast, MaterialIcons::coffee, Palette::brown500, view));
        rows->addWidget(menuRow(u"Primo"_s, menu->firstCourse, MaterialIcons::soup_kitchen,
                                Palette::deepOrange500, view));
        rows->addWidget(
            menuRow(u"Secondo"_s, menu->secondCourse, MaterialIcons::set_meal, Palette::blue500, view));
        rows->addWidget(menuRow(u"Contorno"_s, menu->sideDish, MaterialIcons::eco, Palette::green500, view));
        if (menu->hasBread)
            rows->addWidget(
                menuRow(u"Pane"_s, u"Incluso"_s, MaterialIcons::bakery_dining, Palette::amber700, view));
        rows->addWidget(
            menuRow(u"Frutta/Dolce"_s, menu->fruitOrDessert, MaterialIcons::apple, Palette::red500, view));
    }
    rows->addStretch(1);
    return scrollingColumn(view, 0);
}

void CanteenBookingSheet::readDayIfNeeded(bool again) {
    const QDate day = selectedDay();
    // Only the lists whose window misses the day are read. Example: a day in the bookings window
    // but not the plans window reads plans only.
    const bool plans = !inPlanList(day);
    const bool bookings = !inBookingList(day);
    // A day read before keeps what it shows until the new answer (read again after a write); a failed read
    // shows progress again while it is retried.
    if (m_read && (m_read->day != day || !again || m_read->failed)) {
        m_read.reset();
        // With again set, the redraw shows progress at once instead of the cleared answer.
        if (again) {
            refresh();
            m_body->rebuild();
        }
    }
    // A day covered by both windows starts no read.
    if (plans || bookings) runDetached(this, readDay(day, plans, bookings));
}

QCoro::Task<> CanteenBookingSheet::readDay(QDate day, bool plans, bool bookings) {
    // The sheet may close while a read is awaited; the pointer tells the coroutine not to touch it
    // then.
    QPointer<CanteenBookingSheet> self(this);
    state::ProviderContainer& container = m_context.container();
    const DateWindow window = DateWindow::day(day);
    DayRead read{day, std::nullopt, std::nullopt, false};
    try {
        const std::optional<SignedInSchool> school = co_await signedInSchool(container);
        // Checked after each wait: the answer is dropped if the sheet is gone or another day is
        // selected.
        if (!self || selectedDay() != day) co_return;
        if (!school) throw std::runtime_error("no signed-in profile");
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        const QString schoolId = school->schoolId;
        // A list not read stays unset, and plansOfDay or bookingsOfDay then take the provider's
        // list.
        if (plans) read.plans = co_await service.getMenuPlans(schoolId, window);
        if (!self || selectedDay() != day) co_return;
        if (bookings) read.bookings = co_await service.getLunchBookings(schoolId, window);
    } catch (const std::exception& error) {
        logError(u"Mensa del giorno non letta: "_s, error);
        read.failed = true;
    }
    if (!self || selectedDay() != day) co_return;
    m_read = std::move(read);
    refresh();
    m_body->rebuild();
}

QCoro::Task<> CanteenBookingSheet::act() {
    // What the button offers now: the deadline may have passed since the last redraw.
    refresh();
    if (!isDayShown()) co_return;
    // Only a known day whose button offers booking or cancelling goes on to the dialog.
    if (m_state != canteen::ButtonState::book && m_state != canteen::ButtonState::cancel) co_return;
    QPointer<CanteenBookingSheet> self(this);
    const ScreenContext context = m_context;
    LunchDialog::Action write;
    LunchDialog::Kind kind = LunchDialog::Kind::book;
    // Shared because writeBooking sets it inside the dialog; a cancellation never touches it, so
    // it stays false.
    auto bookedMeanwhile = std::make_shared<bool>(false);
    if (m_state == canteen::ButtonState::book) {
        // The child id and the day are copied at the press, so a day change while the dialog is
        // open does not change what is written.
        write = [context, childId = m_child.id, day = selectedDay(), bookedMeanwhile](QString notes) {
            return writeBooking(context, childId, day, notes, bookedMeanwhile);
        };
    } else {
        kind = LunchDialog::Kind::cancel;
        write = [context, childId = m_child.id, day = selectedDay()](QString) {
            return cancelBooking(context, childId, day);
        };
    }
    auto asking = LunchDialog::ask(this, kind, selectedDay(), deadline(), std::move(write));
    const bool done = co_await std::move(asking);
    // Nothing further when the sheet is gone or the dialog did not finish its action.
    if (!self || !done) co_return;
    if (*bookedMeanwhile) Snackbar::show(this, bookedMeanwhileText(), SnackbarKind::Warning);
    // A day outside the lists does not come back with them.
    if (m_read) readDayIfNeeded(true);
}

QString CanteenBookingSheet::bookedMeanwhileText() {
    return u"Il pasto di questo giorno è già stato prenotato nel frattempo da un altro familiare: la sua "
           u"prenotazione resta com'è."_s;
}

void CanteenBookingSheet::startTour() {
    TutorialOptions options;
    // The tour here plays no completion sound.
    options.playCompletionSound = false;
    QPointer<CanteenBookingSheet> self(this);
    // Finishing the tour closes the sheet's overlay, unless the sheet is gone or the overlay is
    // already closing.
    options.onFinish = [self] {
        ModalOverlay* overlay = self ? ModalOverlay::of(self) : nullptr;
        if (overlay && !overlay->isClosing()) overlay->dismiss();
    };
    // Once the menus and the school's deadline have been read (or failed): the steps name the deadline.
    state::ProviderContainer& container = m_context.container();
    // Each answer of the plans or the tenant makes the tour check again whether it can start.
    container.listen(supabaseMenuPlansProvider, this, [this](const auto&) { m_tour->contentChanged(); });
    container.listen(currentSchoolTenantProvider, this, [this](const auto&) { m_tour->contentChanged(); });
    m_tour->startWhen(
        nullptr,
        [this]() -> std::optional<QList<TourStep>> {
            state::ProviderContainer& container = m_context.container();
            if (!m_listsRead || container.read(supabaseMenuPlansProvider).isLoading() ||
                container.read(currentSchoolTenantProvider).isLoading())
                return std::nullopt;
            return canteenSheetTourSteps(deadline());
        },
        std::move(options));
}
