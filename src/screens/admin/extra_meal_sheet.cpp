/*
 * Builds the sheet where the management forces a lunch booking for one day. A stack holds two
 * views: class groups, whose rows are made when a group opens, while the search is empty, and a
 * flat result list otherwise. Every row ends in a booking control tagged with the child's id.
 * setBookings, fed by a provider listener, fills m_booked, and showControls restyles every control
 * from m_booked and m_running. book() marks the child running, calls bookExtraMeal and reloads the
 * bookings. An unanswered send is kept per child and day, so pressing again resends the same ids.
 */
#include "screens/admin/extra_meal_sheet.h"

#include "services/data/supabase_data_service.h"
#include "services/data/unanswered_sends.h"
#include "services/providers/canteen_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/canteen_day.h"
#include "services/rules/date_window.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/clock.h"
#include "utils/italian_date.h"
#include "utils/run_detached.h"
#include "widgets/box_layouts.h"
#include "widgets/desktop_input.h"
#include "widgets/error_handler.h"
#include "widgets/expansion_card.h"
#include "widgets/list_tile.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QUuid>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Name of the dynamic property set on each control and its button; showControls and bookButtons
// find a child's widgets by it.
const char* childIdProperty = "childId";

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Null when the child has no class or its class id is not in the list; the pointer refers into
// classes, which must outlive its use.
const SchoolClass* classOf(const ChildProfile& child, const QList<SchoolClass>& classes) {
    if (!child.assignedClassId) return nullptr;
    for (const SchoolClass& schoolClass : classes)
        if (schoolClass.id == *child.assignedClassId) return &schoolClass;
    return nullptr;
}

// One press of "Prenota": the booking and the diary's meal it writes.
struct ExtraMeal {
    LunchBooking booking;
    DailyEvent meal;
};

// "Prenota" pressed again for the same child and day after "non risponde" sends the same booking and
// meal: the send given up on may have stored them.
UnansweredSends<ExtraMeal>& unansweredMeals() {
    // One store for the whole process, shared by every sheet, keyed by child and day.
    static UnansweredSends<ExtraMeal> meals;
    return meals;
}

// A booking and a meal with fresh ids, both on the chosen moment. A press resent after an
// unanswered send reuses this whole value, ids included.
ExtraMeal freshMeal(const QString& childId, const QDateTime& moment, const QString& authorId) {
    ExtraMeal extra;
    extra.booking.id = newUuid();
    extra.booking.childId = childId;
    extra.booking.date = moment;
    extra.booking.bookedAt = Clock::now();
    extra.meal.id = newUuid();
    extra.meal.date = moment;
    extra.meal.type = EventType::meal;
    extra.meal.title = u"Pappa 🍲"_s;
    extra.meal.description = u"Pasto Extra: Aggiunto dalla direzione"_s;
    extra.meal.childId = childId;
    extra.meal.authorId = authorId;
    return extra;
}

// Books the lunch and writes the meal unless the child has a booking of that day already, read here or
// made by a parent a moment later: that one stays as it is, note included. A booking under this press's
// own id is no other's: its send was given up on but stored, and the meal is written (once).
QCoro::Task<> bookAndRecord(SupabaseDataService service, QString schoolId, ExtraMeal extra) {
    // The bookings are read for the whole day, and canteen::bookingOfDay picks this child's.
    const QDate date = extra.booking.date.date();
    const DateWindow day = DateWindow::day(date);
    const QList<LunchBooking> ofDay = co_await service.getLunchBookings(schoolId, day);
    const std::optional<LunchBooking> held = canteen::bookingOfDay(ofDay, extra.booking.childId, date);
    // Three cases: another booking of the day ends here, with no meal; this press's own booking
    // skips the insert and writes the meal; no booking inserts it first.
    if (held && held->id != extra.booking.id) co_return;
    if (!held) {
        // Inserted only when still free: a parent's booking made since the read above is not overwritten.
        const bool booked = co_await service.insertLunchBookingIfFree(schoolId, extra.booking);
        // False means someone booked the day between the read and the insert; that booking stands
        // and no meal is written.
        if (!booked) co_return;
    }
    co_await service.insertDailyEvent(schoolId, extra.meal);
}

// The booking of `childId` on the moment's day, and its meal in the diary. Nobody signed in: nothing.
QCoro::Task<> bookExtraMeal(state::ProviderContainer& container, QString childId, QDateTime moment) {
    const std::optional<SignedInSchool> school = co_await signedInSchool(container);
    if (!school) co_return;
    const SupabaseDataService service = container.read(supabaseDataServiceProvider);
    // The key is the child id and the ISO date joined by one separator character, so each child
    // and day keeps its own unanswered send.
    const QString pressed = childId + QChar(0x1f) + moment.date().toString(Qt::ISODate);
    // A kept send of the same child and day is resent as it was. Otherwise a new one is made,
    // authored by the signed-in profile.
    const ExtraMeal extra =
        unansweredMeals().kept(pressed).value_or(freshMeal(childId, moment, school->profileId));
    // The failure is caught only to record the outcome with UnansweredSends first; the same
    // exception is then rethrown to book().
    std::exception_ptr failure;
    try {
        auto booking = bookAndRecord(service, school->schoolId, extra);
        co_await std::move(booking);
    } catch (...) {
        failure = std::current_exception();
    }
    unansweredMeals().rememberAnswer(pressed, extra, failure);
    if (failure) std::rethrow_exception(failure);
}

} // namespace

// The children and classes are fixed for the sheet's lifetime; only the bookings update while it
// is open.
ExtraMealSheet::ExtraMealSheet(const ScreenContext& context, QWidget* page, QDateTime moment,
                               QList<ChildProfile> children, QList<SchoolClass> classes, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_page(page)
    , m_moment(std::move(moment))
    , m_children(std::move(children))
    , m_classes(std::move(classes)) {
    setObjectName(u"ExtraMealSheet"_s);
    SheetScaffold scaffold(this, u"Aggiungi Pasto Extra"_s,
                           u"Seleziona l'alunno per forzare la prenotazione del "_s +
                               ItalianDate::format(m_moment.date(), u"dd/MM/yyyy"_s),
                           {.spacing = 12});
    Style::textColour(scaffold.titleLabel(), AppTheme::color(Palette::orange500));
    QVBoxLayout* column = scaffold.column();

    m_search = TextField::searchBox(u"extraMealSearchLineEdit"_s, u"Cerca per nome o cognome..."_s, this);
    column->addWidget(m_search);

    m_views = new QStackedWidget(this);
    // Only classes with at least one child become groups. A child with no class, or with a class
    // not in the list, appears only in the search results.
    QList<ClassGroup> groups;
    for (const SchoolClass& schoolClass : m_classes) {
        ClassGroup group{schoolClass, {}};
        for (const ChildProfile& child : m_children)
            if (child.assignedClassId == schoolClass.id) group.members.append(child);
        if (!group.members.isEmpty()) groups.append(group);
    }
    m_groups = new SearchableList<ClassGroup>(
        {.id = [](const ClassGroup& group) { return group.schoolClass.id; },
         .makeRow = [this](const ClassGroup& group) { return groupRow(group); },
         .look = {.ownScroll = true}},
        m_views);
    m_groups->setItems(groups);
    m_views->addWidget(m_groups);

    // Search matches the full name; each result row shows the class name, or "Nessuna classe", in
    // the class colour.
    SearchableListOptions<ChildProfile> options{
        .id = [](const ChildProfile& child) { return child.id; },
        .searchKey = [](const ChildProfile& child) { return child.childInfo.fullName(); },
        .makeRow = [this](const ChildProfile& child) -> QWidget* {
            const SchoolClass* schoolClass = classOf(child, m_classes);
            const QString line = schoolClass ? schoolClass->name : u"Nessuna classe"_s;
            auto* row = new ListTile(child.childInfo.fullName(), {line});
            row->setObjectName(u"extraMealResultRow"_s);
            row->setFlat(true);
            if (schoolClass) {
                row->setLeadingIcon(IconData::from(schoolClass->icon), schoolClass->color, 40);
                Style::textColour(row->subtitleLabels().constFirst(), schoolClass->color);
            } else {
                row->setLeadingIcon(MaterialIcons::person, AppTheme::color(Palette::grey500), 40);
            }
            row->setTrailing(bookingControl(child.id));
            return row;
        },
        .look = {.ownScroll = true}};
    m_results = new SearchableList<ChildProfile>(std::move(options), m_views);
    m_results->setItems(m_children);
    m_views->addWidget(m_results);
    column->addWidget(m_views, 1);
    // The search is used as typed, at once: no trimming, so a blank still searches.
    connect(m_search, &TextField::textChanged, this, &ExtraMealSheet::showSearch);
    // An empty search text selects the grouped view, so the sheet opens on the groups.
    showSearch(QString());

    state::ProviderContainer& container = context.container();
    // Only loaded values update the marks; while loading or on error the previous marks stay.
    container.listen(lunchBookingsHolding(m_moment.date()), this,
                     [this](const state::AsyncValue<QList<LunchBooking>>& bookings) {
                         if (bookings.hasValue()) setBookings(bookings.value());
                     });
}

QWidget* ExtraMealSheet::groupRow(const ClassGroup& group) {
    const SchoolClass& schoolClass = group.schoolClass;
    auto* card = new ExpansionCard(schoolClass.name, QString());
    card->setObjectName(u"extraMealClassGroup"_s);
    card->setLeading(new UniversalIcon(IconData::from(schoolClass.icon), schoolClass.color, 24));
    Style::textColour(card->titleLabel(), schoolClass.color);
    // A closed group holds no rows: they are made when it opens.
    card->setBodyMaker([this, members = group.members] {
        auto* rows =
            new SearchableList<ChildProfile>({.id = [](const ChildProfile& child) { return child.id; },
                                              .makeRow = [this](const ChildProfile& child) -> QWidget* {
                                                  auto* row = new ListTile(child.childInfo.fullName());
                                                  row->setObjectName(u"extraMealRow"_s);
                                                  row->setFlat(true);
                                                  row->setTrailing(bookingControl(child.id));
                                                  return row;
                                              }});
        rows->setItems(members);
        return rows;
    });
    return card;
}

QList<ExpansionCard*> ExtraMealSheet::classGroups() const {
    return m_groups->findChildren<ExpansionCard*>(u"extraMealClassGroup"_s);
}

bool ExtraMealSheet::isSearching() const {
    return m_views->currentWidget() == m_results;
}

// Covers both views, so a child shown in an open group and in the results yields two buttons.
QList<QPushButton*> ExtraMealSheet::bookButtons(const QString& childId) const {
    QList<QPushButton*> buttons;
    for (QPushButton* button : findChildren<QPushButton*>(u"extraMealBookButton"_s))
        if (button->property(childIdProperty).toString() == childId) buttons.append(button);
    return buttons;
}

// Any non-empty text, even spaces, switches to the results view; only an empty text returns to the
// groups.
void ExtraMealSheet::showSearch(const QString& text) {
    m_results->setSearchText(text);
    m_views->setCurrentWidget(text.isEmpty() ? m_groups : static_cast<QWidget*>(m_results));
}

// Both the "Prenotato" mark and the button are always made; only their visibility changes, here
// and in showControls.
QWidget* ExtraMealSheet::bookingControl(const QString& childId) {
    auto* control = new QWidget;
    control->setObjectName(u"extraMealControl"_s);
    control->setProperty(childIdProperty, childId);
    auto* row = rowLayout(control, 6);
    auto* booked = new QWidget(control);
    booked->setObjectName(u"extraMealBookedMark"_s);
    auto* bookedRow = rowLayout(booked, 4);
    const QColor green = AppTheme::color(Palette::green600);
    bookedRow->addWidget(
        new UniversalIcon(IconData::material(MaterialIcons::check_circle), green, 20, booked));
    bookedRow->addWidget(
        themedLabel(u"Prenotato"_s, AppTheme::font(TextStyle::body, QFont::Bold), green, booked));
    row->addWidget(booked);
    auto* button = new QPushButton(u"Prenota"_s, control);
    button->setObjectName(u"extraMealBookButton"_s);
    button->setProperty(childIdProperty, childId);
    Style::button(button, ButtonVariant::primary,
                  {.colour = AppTheme::color(Palette::orange500), .size = ButtonSize::compact});
    row->addWidget(button);
    // Disabled while its booking runs (showControls); a double click is one press.
    desktop_input::markSubmitButton(button);
    // The press starts book() detached, so the click handler returns at once.
    connect(button, &QPushButton::clicked, this, [this, childId] { runDetached(this, book(childId)); });
    const bool isBooked = m_booked.contains(childId);
    booked->setVisible(isBooked);
    button->setVisible(!isBooked);
    button->setEnabled(!m_running.contains(childId));
    return control;
}

// Bookings are compared by local date with the sheet's day, and the set is replaced, so a booking
// no longer listed clears its mark.
void ExtraMealSheet::setBookings(const QList<LunchBooking>& bookings) {
    QSet<QString> booked;
    for (const LunchBooking& booking : bookings)
        if (booking.date.toLocalTime().date() == m_moment.date()) booked.insert(booking.childId);
    m_booked = booked;
    showControls();
}

// Walks every control in the sheet, in both views, so a child's rows always agree.
void ExtraMealSheet::showControls() {
    for (QWidget* control : findChildren<QWidget*>(u"extraMealControl"_s)) {
        const QString childId = control->property(childIdProperty).toString();
        const bool isBooked = m_booked.contains(childId);
        control->findChild<QWidget*>(u"extraMealBookedMark"_s)->setVisible(isBooked);
        auto* button = control->findChild<QPushButton*>(u"extraMealBookButton"_s);
        button->setVisible(!isBooked);
        button->setEnabled(!m_running.contains(childId));
    }
}

QCoro::Task<> ExtraMealSheet::book(QString childId) {
    // A second press for the same child while its booking runs does nothing.
    if (m_running.contains(childId)) co_return;
    QPointer<ExtraMealSheet> self(this);
    // The context, page and moment are copied, so the provider reloads still run if the sheet is
    // destroyed during the await.
    const ScreenContext context = m_context;
    state::ProviderContainer& container = context.container();
    const QPointer<QWidget> page = m_page;
    const QDateTime moment = m_moment;
    m_running.insert(childId);
    showControls();
    try {
        co_await bookExtraMeal(container, childId, moment);
    } catch (const std::exception& error) {
        // The error shows only while the page is still visible; otherwise it is dropped.
        if (page && page->isVisible())
            ErrorHandler::showError(page, error, u"Errore durante la prenotazione: "_s);
    }
    // Whatever happened: what is stored now shows on the page and here.
    container.invalidate(supabaseLunchBookingsProvider);
    // A day outside the window DateWindow::schoolLists gives for today also has its per-day
    // bookings provider invalidated.
    if (!DateWindow::schoolLists(Clock::today()).contains(moment.date()))
        container.invalidate(supabaseDayLunchBookingsProvider(moment.date()));
    // Members are touched only if the sheet still exists after the awaits.
    if (!self) co_return;
    m_running.remove(childId);
    showControls();
}
