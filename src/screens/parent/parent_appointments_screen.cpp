/*
 * Builds the parent's appointments page as one scrolling column with three parts: the therapy
 * section, the meeting request form and the parent's own requests. The two lists are AsyncBody
 * views over their providers, and each is built into a SearchableList that can keep its rows
 * across reloads. The therapy list also merges the earlier months read by m_olderSessions and is
 * rebuilt whenever those change. Answers and cancellations write through the data service, then
 * invalidate the matching provider so the list reloads whether the write went through or not, and
 * a failure is reported in place.
 */
#include "screens/parent/parent_appointments_screen.h"

#include "screens/parent/meeting_request_form.h"
#include "screens/parent/therapy_session_card.h"
#include "screens/shared/meetings/meeting_request_card.h"
#include "screens/shared/therapy/older_sessions.h"
#include "services/data/older_spans.h"
#include "services/providers/providers.h"
#include "services/providers/therapy_providers.h"
#include "services/rules/meeting_requests.h"
#include "services/rules/therapy_sessions.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "utils/error_log.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/desktop_input.h"
#include "widgets/error_handler.h"
#include "widgets/page_scaffold.h"
#include "widgets/press_once.h"
#include "widgets/reason_dialog.h"
#include "widgets/school_ui_components.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/section_header.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Nothing at all: the therapy section has no room while it has nothing to show.
QWidget* noTherapiesView() {
    auto* empty = new QWidget;
    empty->setObjectName(u"noTherapiesView"_s);
    // A fixed height of zero means the placeholder takes no room in the column while it still
    // stands as the body's view.
    empty->setFixedHeight(0);
    return empty;
}

// Whether the family (the one child, when given) had a session before the first day the section's list
// holds; false when it cannot be told, as for a family without any.
QCoro::Task<bool> hasEarlierSessions(state::ProviderContainer& container, QDate listStart,
                                     std::optional<QString> childId) {
    // Any failure in reading the profile or the sessions is logged and counted as no earlier
    // sessions, so the section stays hidden rather than showing an error.
    try {
        const std::optional<AppUser> profile = co_await container.future(currentUserProfileProvider);
        if (!profile) co_return false;
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        co_return co_await services::parentHasSessionsBefore(service, profile->id, listStart, childId);
    } catch (const std::exception& error) {
        logError(u"Terapie precedenti non lette: "_s, error);
    }
    co_return false;
}

} // namespace

ParentAppointmentsScreen::ParentAppointmentsScreen(const ScreenContext& context,
                                                   std::optional<ChildProfile> child, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_child(std::move(child)) {
    PageScaffold scaffold(this, u"Colloqui & Appuntamenti"_s, context);

    auto* content = new QWidget;
    auto* column = columnLayout(content, 16, {20, 20, 20, 32});

    // Created before the therapy body because buildTherapies reads the older months from the very
    // first build; each change there rebuilds the section.
    m_olderSessions = therapy::olderSessions(context.container(), therapy::SessionsOf::parent, this);
    // A failed read shows the same zero-height placeholder as having no sessions, so the therapy
    // section disappears instead of showing an error.
    m_therapies = new AsyncBody(
        context, supabaseParentTherapiesProvider,
        [this](const QList<TherapyAppointment>& sessions, QWidget* shown) {
            return buildTherapies(sessions, shown);
        },
        {.loading = [] { return asyncLoadingView(); },
         .error = [](const QString&, std::function<void()>) { return noTherapiesView(); }},
        content);
    m_therapies->setObjectName(u"therapySection"_s);
    connect(m_olderSessions, &OlderItemsBase::changed, m_therapies, &AsyncBody::rebuild);
    column->addWidget(m_therapies);

    // The form receives the page's child, so a request sent from a child's tab is about that
    // child.
    m_form = new MeetingRequestForm(context, m_child, content);
    column->addWidget(m_form);

    auto* heading = new SectionHeader(u"I MIEI COLLOQUI & RICHIESTE"_s, content);
    column->addWidget(heading);
    m_requests = new AsyncBody(
        context, supabaseParentAppointmentsProvider,
        [this](const QList<AppointmentRequest>& requests, QWidget* shown) {
            return buildRequests(requests, shown);
        },
        {.loading = AsyncBody::loadingBadge(u"Caricamento appuntamenti..."_s),
         .error =
             [](const QString&, std::function<void()>) {
                 return centredNote(u"Errore caricamento appuntamenti"_s, u"requestsErrorLabel"_s);
             },
         .empty = [] { return centredNote(u"Nessuna richiesta inviata."_s, u"noRequestsLabel"_s); }},
        content);
    m_requests->setObjectName(u"requestSection"_s);
    column->addWidget(m_requests);
    column->addStretch(1);

    scaffold.setBody(scrollingColumn(content));
}

QWidget* ParentAppointmentsScreen::buildTherapies(const QList<TherapyAppointment>& allSessions,
                                                  QWidget* shown) {
    // A family that never had a session sees no section; one whose sessions are all in earlier months
    // sees it with nothing recent and the button that reads them.
    const QList<TherapyAppointment> sessions =
        therapy::sessionsOfChild(therapy::withOlderSessions(*m_olderSessions, allSessions),
                                 m_child ? std::optional<QString>(m_child->id) : std::nullopt);
    // Worked case: a child with no recent sessions. The first build returns the placeholder and
    // starts one lookup. If that lookup finds an earlier session, m_earlierSessions becomes true
    // and the rebuild falls through to draw the section with its note and the older-months button.
    if (sessions.isEmpty() && !m_earlierSessions) {
        // Asked once, only when nothing recent shows: a child with sessions in earlier months keeps the
        // section, and with it the way back to them.
        if (!std::exchange(m_earlierAsked, true))
            runDetached(this,
                        hasEarlierSessions(m_context.container(), m_olderSessions->listStart(),
                                           m_child ? std::optional<QString>(m_child->id) : std::nullopt),
                        [this](bool found) {
                            // Stays false when nothing is found; since m_earlierAsked is already
                            // set, later empty builds return the placeholder without asking again.
                            m_earlierSessions = found;
                            if (found) m_therapies->rebuild();
                        });
        return noTherapiesView();
    }
    // Only a non-empty list is offered to keepList; when it keeps m_sessionList, the shown section
    // is returned untouched.
    if (!sessions.isEmpty() && keepList(m_sessionList, shown, sessions)) return shown;
    auto* section = new QWidget;
    QVBoxLayout* column = columnLayout(section, 0);
    const QString title =
        m_child ? u"Terapie in Programma per "_s + m_child->childInfo.firstName : u"Terapie in Programma"_s;
    auto* heading = themedLabel(title, AppTheme::font(TextStyle::title), AppTheme::textDark, section);
    heading->setObjectName(u"therapyHeadingLabel"_s);
    column->addWidget(heading);
    column->addSpacing(8);
    if (sessions.isEmpty()) {
        // Cleared so that a later build does not try to keep a list that is no longer part of the
        // shown section.
        m_sessionList = nullptr;
        column->addWidget(centredNote(u"Nessuna terapia nei mesi mostrati."_s, u"noRecentTherapiesLabel"_s));
    } else {
        m_sessionList = new SearchableList<TherapyAppointment>(
            {.id = [](const TherapyAppointment& session) { return session.id; },
             .makeRow = [this](const TherapyAppointment& session) { return sessionCard(session); }},
            section);
        m_sessionList->setItems(sessions);
        column->addWidget(m_sessionList);
    }
    column->addSpacing(8);
    // The older-months button is added in both cases, so the way to earlier sessions remains even
    // when nothing recent shows.
    column->addWidget(m_olderSessions->button(section), 0, Qt::AlignHCenter);
    return section;
}

QWidget* ParentAppointmentsScreen::sessionCard(const TherapyAppointment& session) {
    auto* card = new TherapySessionCard(session);
    const QString id = session.id;
    // Both answer buttons share this lambda. It marks the card busy, and the completion callback
    // clears it once answerTherapy ends, whether the write succeeded or failed, because failures
    // are caught inside it.
    const auto answer = [this, id, card](TherapyStatus status) {
        card->setAnswering(true);
        // A refused answer leaves the card as it was, ready for another try.
        runDetached(card, answerTherapy(id, status), [card] { card->setAnswering(false); });
    };
    // Both buttons are disabled while either answer is written; a double click is one press.
    if (QPushButton* present = card->presentButton()) {
        desktop_input::markSubmitButton(present);
        connect(present, &QPushButton::clicked, card, [answer] { answer(TherapyStatus::present); });
    }
    if (QPushButton* absent = card->absentButton()) {
        desktop_input::markSubmitButton(absent);
        connect(absent, &QPushButton::clicked, card, [answer] { answer(TherapyStatus::absent); });
    }
    return card;
}

QWidget* ParentAppointmentsScreen::buildRequests(const QList<AppointmentRequest>& allRequests,
                                                 QWidget* shown) {
    const QList<AppointmentRequest> requests = meetings::requestsForChild(allRequests, m_child);
    // When filtering for the page's child leaves no requests, the same note as the provider's
    // empty case is shown.
    if (requests.isEmpty()) return centredNote(u"Nessuna richiesta inviata."_s, u"noRequestsLabel"_s);
    if (keepList(m_requestList, shown, requests)) return shown;
    m_requestList = new SearchableList<AppointmentRequest>(
        {.id = [](const AppointmentRequest& request) { return request.id; },
         .makeRow = [this](const AppointmentRequest& request) { return requestCard(request); }});
    m_requestList->setItems(requests);
    return m_requestList;
}

QWidget* ParentAppointmentsScreen::requestCard(const AppointmentRequest& request) {
    auto* card = MeetingRequestCard::forParent(request);
    if (QPushButton* calendar = card->calendarButton())
        connect(calendar, &QPushButton::clicked, this, [this] {
            // Nothing is written to a calendar: the parent adds the meeting by hand.
            Snackbar::show(this, u"Aggiungi manualmente l'appuntamento al tuo calendario."_s);
        });
    if (QPushButton* cancel = card->cancelButton())
        writeOnPress(cancel, this, [this, request] { return cancelRequest(request); });
    return card;
}

QCoro::Task<> ParentAppointmentsScreen::cancelRequest(AppointmentRequest request) {
    // The screen may close while the dialog is open or while the write is pending, so self is
    // checked after each wait before members are touched.
    QPointer<ParentAppointmentsScreen> self(this);
    auto asking = askReason(
        this,
        {.title = u"Annulla Colloquio"_s,
         .text = u"Sei sicuro di voler annullare questo colloquio? Inserisci il motivo (obbligatorio per "
                 u"notificare l'insegnante):"_s,
         .hint = u"Es: Imprevisto lavorativo, bambino malato..."_s,
         .confirmLabel = u"Annulla Colloquio"_s,
         .emptyMessage = u"Inserisci il motivo dell'annullamento."_s,
         .typed = m_refusedReasons.value(request.id)});
    const std::optional<QString> reason = co_await std::move(asking);
    // A dismissed dialog gives no reason, and the method ends here without writing or reloading.
    if (!self || !reason) co_return;

    state::ProviderContainer& container = m_context.container();
    // The error is held rather than rethrown, so the reload below happens after a failure too.
    std::exception_ptr failure;
    try {
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        // The request's current status is sent along with the new one, and the typed reason goes
        // with the cancellation.
        co_await service.updateAppointmentStatus(request.id, request.status, AppointmentStatus::canceled,
                                                 std::nullopt, *reason);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reloaded either way: a refusal usually means the request changed meanwhile.
    container.invalidate(supabaseParentAppointmentsProvider);
    // The invalidation above runs even when the screen is gone; only the screen's own state and
    // messages wait for self.
    if (!self) co_return;
    if (failure) {
        // Stored only on a refusal and dropped on success, so a kept reason belongs to a
        // cancellation that has not gone through yet.
        m_refusedReasons.insert(request.id, *reason);
        ErrorHandler::showError(this, failure, u"Annullamento non riuscito: "_s);
        co_return;
    }
    m_refusedReasons.remove(request.id);
    Snackbar::show(this, u"Colloquio annullato con successo."_s);
}

QCoro::Task<> ParentAppointmentsScreen::answerTherapy(QString sessionId, TherapyStatus status) {
    QPointer<ParentAppointmentsScreen> self(this);
    state::ProviderContainer& container = m_context.container();
    std::exception_ptr failure;
    try {
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        co_await service.updateTherapyStatus(sessionId, storedName(status));
    } catch (...) {
        failure = std::current_exception();
    }
    // Both the live provider and the older months are read again after every answer, accepted or
    // refused, so the card shows the stored state.
    container.invalidate(supabaseParentTherapiesProvider);
    if (self) m_olderSessions->readAgain();
    if (failure && self) ErrorHandler::showError(this, failure, u"Risposta non registrata: "_s);
}
