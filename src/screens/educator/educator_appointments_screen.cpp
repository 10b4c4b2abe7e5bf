/*
 * Shows the school's meeting requests in three tabs, fed by one AsyncBody over the
 * appointment-requests provider, and turns the educator's answers into status writes. Each load
 * goes through build, which splits the requests by tab. It then either keeps the current view with
 * its lists updated or assembles a new tab bar and page stack; m_lists and m_tab carry the lists
 * and the chosen tab from one load to the next. requestCard gives each card its buttons.
 * confirmRequest and declineRequest first ask for a day and time or for a reason, then both go
 * through writeStatus, which writes, always invalidates the provider so the body reloads, and
 * reports whether the write went through.
 */
#include "screens/educator/educator_appointments_screen.h"

#include "models/iso_date_time.h"
#include "screens/shared/meetings/meeting_request_card.h"
#include "services/providers/providers.h"
#include "services/providers/therapy_providers.h"
#include "services/rules/meeting_requests.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "utils/clock.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/count_tab_bar.h"
#include "widgets/date_pickers.h"
#include "widgets/error_handler.h"
#include "widgets/page_scaffold.h"
#include "widgets/press_once.h"
#include "widgets/reason_dialog.h"
#include "widgets/scrolling_list.h"
#include "widgets/searchable_list.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"
#include "widgets/unsaved_input.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Put before the service's own error text when writeStatus shows a refused write.
const QString failurePrefix = u"Aggiornamento del colloquio non riuscito: "_s;

struct TabRow {
    QString label;
    meetings::RequestTab tab;
};

// The order here is the tab order: row i is tab i of the bar, page i of the stack, list m_lists[i]
// and the value m_tab saves, so reordering rows moves all of them together.
const QList<TabRow> tabRows{{u"IN ATTESA"_s, meetings::RequestTab::pending},
                            {u"CONFERMATI"_s, meetings::RequestTab::confirmed},
                            {u"RIFIUTATI"_s, meetings::RequestTab::rejected}};

} // namespace

EducatorAppointmentsScreen::EducatorAppointmentsScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, u"Agenda Appuntamenti & Colloqui"_s, context);
    // The builder also receives the view currently shown, so build can hand it back instead of
    // making a new one.
    m_body = new AsyncBody(
        context, supabaseAppointmentRequestsProvider,
        [this](const QList<AppointmentRequest>& requests, QWidget* shown) { return build(requests, shown); },
        {.loading = AsyncBody::loadingBadge(u"Caricamento appuntamenti..."_s),
         .error = AsyncBody::errorCard(u"Errore nel caricamento delle richieste."_s),
         .empty =
             [] {
                 return centredNote(u"Nessuna richiesta di colloquio trovata."_s, u"noRequestsLabel"_s,
                                    TextStyle::bodyLarge);
             }},
        this);
    scaffold.setBody(m_body);
}

CountTabBar* EducatorAppointmentsScreen::tabBar() const {
    // Looks inside whichever view build last returned, so it follows a rebuilt view; with no view
    // yet it gives null.
    return m_body->view() ? m_body->view()->findChild<CountTabBar*>() : nullptr;
}

QWidget* EducatorAppointmentsScreen::build(const QList<AppointmentRequest>& requests, QWidget* shown) {
    // A reload keeps the view: the tab chosen, the scroll and the cards of unchanged requests stay.
    bool kept = true;
    // keepList is written before "&& kept" so short-circuiting never skips it: every tab's list is
    // offered its new requests even after an earlier tab could not be kept. m_lists.value(i) gives
    // a null pointer when that list does not exist, as before the first build.
    for (qsizetype i = 0; i < tabRows.size(); ++i)
        kept = keepList(m_lists.value(i), shown, meetings::requestsOfTab(requests, tabRows[i].tab)) && kept;
    if (kept) return shown;
    // The discarded view's lists are dropped; addRequestPage appends the new ones in tabRows
    // order, so index i again matches tab i.
    m_lists.clear();
    auto* view = new QWidget;
    view->setObjectName(u"appointmentTabs"_s);
    auto* column = columnLayout(view, 0);
    auto* tabs = new CountTabBar(view);
    tabs->setObjectName(u"appointmentTabBar"_s);
    tabs->setExpanding(true);
    auto* pages = new QStackedWidget(view);
    for (const TabRow& row : tabRows) {
        tabs->addCountTab(row.label);
        // Only the waiting tab's cards may be answered; on the other tabs requestCard decides from
        // each request's own status.
        addRequestPage(pages, row.tab == meetings::RequestTab::pending);
    }
    column->addWidget(tabs);
    column->addWidget(pages, 1);
    // The bar drives the page stack; both are then set from m_tab, so the view opens on the tab
    // last read.
    connect(tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
    tabs->setCurrentIndex(m_tab);
    pages->setCurrentIndex(m_tab);
    // Filled once the tab shown is chosen: the lists of the other tabs make their cards when shown.
    for (qsizetype i = 0; i < tabRows.size(); ++i)
        m_lists[i]->setItems(meetings::requestsOfTab(requests, tabRows[i].tab));
    // The tab a person was reading stays chosen when the view is made again.
    connect(tabs, &QTabBar::currentChanged, this, [this](int index) { m_tab = index; });
    return view;
}

void EducatorAppointmentsScreen::addRequestPage(QStackedWidget* pages, bool isPending) {
    auto* cards = new SearchableList<AppointmentRequest>(
        {.id = [](const AppointmentRequest& request) { return request.id; },
         .makeRow =
             [this, isPending](const AppointmentRequest& request) { return requestCard(request, isPending); },
         // A card is a good part of a screen tall: a screenful or two at a time.
         .look = {.batch = 10}});
    m_lists.append(cards);
    // The tab's note stands in for the whole scrolling page while the tab has no requests.
    auto* page = new QStackedWidget;
    // Page 0 is the scrolling list and page 1 the empty note: a result count of 3 shows page 0, a
    // count of 0 shows the note.
    page->addWidget(scrollingList(cards, {16, 16, 16, 24}));
    page->addWidget(
        centredNote(u"Nessun appuntamento in questa sezione."_s, u"emptyTabLabel"_s, TextStyle::bodyLarge));
    connect(cards, &SearchableListBase::resultCountChanged, page,
            [page](qsizetype count) { page->setCurrentIndex(count > 0 ? 0 : 1); });
    pages->addWidget(page);
}

QWidget* EducatorAppointmentsScreen::requestCard(const AppointmentRequest& request, bool isPending) {
    using Actions = MeetingRequestCard::EducatorActions;
    // A card on the waiting tab gets confirm and reject. Elsewhere a confirmed request can only be
    // cancelled, and any other request, such as a rejected one, gets no buttons.
    const auto actions = isPending                                        ? Actions::answer
                         : request.status == AppointmentStatus::confirmed ? Actions::cancel
                                                                          : Actions::none;
    auto* card = MeetingRequestCard::forEducator(request, actions);
    // Each button the card has runs its write through writeOnPress; a button the card lacks comes
    // back null and is skipped.
    if (QPushButton* confirm = card->confirmButton())
        writeOnPress(confirm, this, [this, request] { return confirmRequest(request); });
    for (QPushButton* decline : {card->rejectButton(), card->cancelButton()})
        if (decline) writeOnPress(decline, this, [this, request] { return declineRequest(request); });
    return card;
}

QCoro::Task<> EducatorAppointmentsScreen::confirmRequest(AppointmentRequest request) {
    // self becomes null if the screen is destroyed while a picker is open, so it is checked after
    // every await before this is touched again.
    QPointer<EducatorAppointmentsScreen> self(this);
    // Calendar days, not 24-hour steps: a clock-change night must not skip tomorrow.
    const QDate today = Clock::today();
    // With today as day D, the choice runs from D to D+90 and is preset to D+1.
    auto pickingDay = DatePicker::pick(this, today.addDays(1), today, today.addDays(90),
                                       u"SELEZIONA GIORNO DEL COLLOQUIO"_s);
    const std::optional<QDate> day = co_await std::move(pickingDay);
    if (!self || !day) co_return;
    // 16:30 is only the picker's preset time.
    auto pickingTime = TimePicker::pick(this, QTime(16, 30), u"SELEZIONA ORA DEL COLLOQUIO"_s);
    const std::optional<QTime> time = co_await std::move(pickingTime);
    if (!self) co_return;
    // The day and time are this action's, not a form's: nothing is left unsaved on the page.
    unsaved_input::forget(this);
    // Checked only after forget, so the page is left with no unsaved input whether the time was
    // picked or cancelled.
    if (!time) co_return;

    // The time is rebuilt from hour and minute alone, so any seconds are dropped before it joins
    // the day.
    const QDateTime meeting = models::localMoment(*day, QTime(time->hour(), time->minute()));
    auto writing = writeStatus(request, AppointmentStatus::confirmed, meeting, std::nullopt);
    const bool written = co_await std::move(writing);
    // A refused write has already been shown by writeStatus; only a success gets the snackbar.
    if (!self || !written) co_return;
    Snackbar::show(this, u"Appuntamento confermato per il "_s + meeting.toString(u"dd/MM/yyyy HH:mm"_s),
                   SnackbarKind::Success);
}

QCoro::Task<> EducatorAppointmentsScreen::declineRequest(AppointmentRequest request) {
    QPointer<EducatorAppointmentsScreen> self(this);
    // The stored status picks the wording: a confirmed meeting is being cancelled, anything else
    // rejected.
    const bool confirmed = request.status == AppointmentStatus::confirmed;
    const QString verb = confirmed ? u"annullare"_s : u"rifiutare"_s;
    ReasonQuestion question{.title = confirmed ? u"Annulla colloquio"_s : u"Rifiuta richiesta"_s,
                            .text = u"Vuoi "_s + verb + u" il colloquio con "_s + request.parentName +
                                    u"? Inserisci un motivo per avvisare il genitore:"_s,
                            .hint = u"Es: Impegno imprevisto, assenza..."_s,
                            .confirmLabel = confirmed ? u"Annulla Colloquio"_s : u"Rifiuta"_s,
                            .emptyMessage = u"Inserisci il motivo."_s};
    auto asking = askReason(this, std::move(question));
    const std::optional<QString> reason = co_await std::move(asking);
    if (!self || !reason) co_return;

    // The new status comes from the current one through declinedStatus, and the snackbar text is
    // chosen from that result, not from the button pressed.
    const AppointmentStatus status = AppointmentRequest::declinedStatus(request.status);
    auto writing = writeStatus(request, status, std::nullopt, *reason);
    const bool written = co_await std::move(writing);
    if (!self || !written) co_return;
    Snackbar::show(this,
                   status == AppointmentStatus::canceled ? u"Colloquio annullato con successo."_s
                                                         : u"Richiesta di colloquio rifiutata."_s,
                   SnackbarKind::Error);
}

QCoro::Task<bool> EducatorAppointmentsScreen::writeStatus(AppointmentRequest request,
                                                          AppointmentStatus status,
                                                          std::optional<QDateTime> meeting,
                                                          std::optional<QString> reason) {
    // Guards only the error message, which needs the screen; the reload below runs either way.
    QPointer<EducatorAppointmentsScreen> self(this);
    state::ProviderContainer& container = m_context.container();
    std::exception_ptr failure;
    try {
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        // The status read with the request is sent next to the new one. The meeting moment is
        // given only when confirming, the reason only when declining.
        co_await service.updateAppointmentStatus(request.id, request.status, status, meeting, reason);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reloads after success and failure alike, so the cards show what is stored even when the
    // write was refused.
    container.invalidate(supabaseAppointmentRequestsProvider);
    if (failure && self) ErrorHandler::showError(self, failure, failurePrefix);
    // True only when the service call threw nothing.
    co_return !failure;
}
