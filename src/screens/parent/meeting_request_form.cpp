/*
 * Builds the parent's meeting request card and sends its request. An AsyncBody fills the educator
 * drop-down from the educators provider and refills it on each reload, keeping the user's pick in
 * m_selectedId. submit() stops in demo mode, picks the chosen or else the first educator, and
 * needs the user's profile. It then runs the write through a FormSave: the write reads the
 * children when no child was given, builds the request, and sends it under the id kept in
 * m_requestId. A sent request clears the note.
 */
#include "screens/parent/meeting_request_form.h"

#include "services/data/insert_once_kept.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/providers/therapy_providers.h"
#include "services/rules/meeting_requests.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/form_save.h"
#include "widgets/multi_line_field.h"
#include "widgets/progress_button.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"
#include "widgets/tinted_icon_circle.h"
#include "widgets/universal_icon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel* boldCaption(const QString& text, QWidget* parent) {
    return themedLabel(text, AppTheme::font(TextStyle::caption, QFont::Bold), AppTheme::textGrey, parent);
}

QLabel* plainText(const QString& text, const QString& name) {
    auto* label = wrappedLabel(text, AppTheme::font(TextStyle::body), AppTheme::textGrey);
    label->setObjectName(name);
    return label;
}

// Reads the provider's current state without waiting: a list still loading or failed comes back
// empty.
template <typename T> QList<T> currentList(state::ProviderContainer& container, const auto& provider) {
    const auto state = container.read(provider);
    return state.hasValue() ? state.value() : QList<T>{};
}

} // namespace

MeetingRequestForm::MeetingRequestForm(const ScreenContext& context, std::optional<ChildProfile> child,
                                       QWidget* parent)
    : PremiumCard(nullptr, parent)
    , m_context(context)
    , m_child(std::move(child)) {
    setObjectName(u"meetingRequestForm"_s);
    setPadding(20);
    auto* content = new QWidget;
    auto* column = columnLayout(content, 10);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(
        new TintedIconCircle(MaterialIcons::calendar_month, AppTheme::color(AppTheme::primary), 44, content));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(themedLabel(u"Richiedi un Colloquio"_s, AppTheme::font(TextStyle::title),
                                  AppTheme::textDark, content));
    titles->addWidget(themedLabel(u"Prenota un incontro con l'insegnante"_s,
                                  AppTheme::font(TextStyle::footnote), AppTheme::textGrey, content));
    head->addLayout(titles, 1);
    column->addLayout(head);
    column->addSpacing(6);

    // The async body rebuilds its view from each educators list; buildChoice gets the widget
    // already shown, so it can reuse the combo instead of making a new one.
    m_choice = new AsyncBody(
        context, supabaseEducatorsProvider,
        [this](const QList<EducatorProfile>& educators, QWidget* shown) {
            return buildChoice(educators, shown);
        },
        {.loading = AsyncBody::loadingBadge(u"Caricamento insegnanti..."_s),
         .error =
             [](const QString&, std::function<void()>) {
                 // This error view offers no retry: the error text and the retry callback it is
                 // given are both ignored.
                 return plainText(u"Errore caricamento insegnanti"_s, u"educatorsErrorLabel"_s);
             },
         .empty =
             [] { return plainText(u"Nessun insegnante disponibile al momento."_s, u"noEducatorsLabel"_s); }},
        content);
    column->addWidget(m_choice);

    const QString noteLabel = u"MOTIVO DELLA RICHIESTA / NOTE"_s;
    auto* noteCaption = boldCaption(noteLabel, content);
    column->addWidget(noteCaption);
    m_note = multiLineEdit(
        u"requestNoteTextEdit"_s, noteLabel,
        {.lines = 3,
         .font = AppTheme::bodyMedium(),
         .placeholder = u"Es: Vorrei informazioni sull'andamento di mio figlio e sull'inserimento..."_s},
        content);
    noteCaption->setBuddy(m_note);
    column->addWidget(m_note);

    m_send = new ProgressButton(u"INVIA RICHIESTA"_s, content);
    m_send->setObjectName(u"sendRequestButton"_s);
    m_send->setIcon(UniversalIcon::toIcon(MaterialIcons::send, QColor(Qt::white), 20));
    m_send->setMinimumHeight(48);
    Style::button(m_send, ButtonVariant::primary);
    column->addWidget(m_send);
    connect(m_send, &QPushButton::clicked, this, [this] { runDetached(this, submit()); });
    setChild(content);

    m_save = new FormSave(this, context, {.success = u"Richiesta di colloquio inviata con successo!"_s});
    // The note, the educator choice and the send button are handed to the FormSave's guard for the
    // duration of a send.
    m_save->guard(QList<QWidget*>{m_note, m_choice, m_send});
    m_save->setBusyLook([send = m_send](bool busy) {
        send->setBusy(busy);
        // The progress circle takes the place of the icon.
        send->setIcon(busy ? QIcon() : UniversalIcon::toIcon(MaterialIcons::send, QColor(Qt::white), 20));
    });
}

QComboBox* MeetingRequestForm::educatorCombo() const {
    // Null until the body has a view, and whenever the shown view holds no combo (the loading,
    // error or empty view).
    return m_choice->view() ? m_choice->view()->findChild<QComboBox*>(u"educatorComboBox"_s) : nullptr;
}

QWidget* MeetingRequestForm::buildChoice(const QList<EducatorProfile>& educators, QWidget* shown) {
    // A reload passes the previous view. When its combo is found, only the items are replaced, so
    // the widget and its activated connection are kept.
    auto* combo = shown ? shown->findChild<QComboBox*>(u"educatorComboBox"_s) : nullptr;
    if (!combo) {
        // The caption beside the drop-down in one view: on Linux a combo box is spoken by its value, and
        // by its caption only through a label next to it that names it.
        shown = new QWidget;
        QVBoxLayout* column = columnLayout(shown, 6);
        QLabel* caption = boldCaption(u"SELEZIONA INSEGNANTE"_s, shown);
        column->addWidget(caption);
        combo = new QComboBox(shown);
        combo->setObjectName(u"educatorComboBox"_s);
        combo->setAccessibleName(u"Seleziona insegnante"_s);
        caption->setBuddy(combo);
        column->addWidget(combo);
        // Only a user's pick (activated) updates m_selectedId; the refill below sets the index in
        // code and leaves it untouched.
        connect(combo, &QComboBox::activated, this,
                [this, combo](int index) { m_selectedId = combo->itemData(index).toString(); });
    }
    // Signals are blocked while the list is cleared and refilled, so no change signals fire for
    // those steps.
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const EducatorProfile& educator : educators)
        combo->addItem(u"Educatore "_s + educator.name, educator.id);
    // The chosen educator stays chosen through reloads; the first one stands in until one is chosen.
    const int chosen = combo->findData(m_selectedId);
    // When m_selectedId is not among the new items, findData gives -1 and index 0 is shown while
    // m_selectedId stays as it was; submit() makes the same fallback to the first educator.
    combo->setCurrentIndex(chosen >= 0 ? chosen : 0);
    return shown;
}

QCoro::Task<> MeetingRequestForm::submit() {
    state::ProviderContainer& container = m_context.container();
    // The demo's list of requests is always empty: a request sent would never be seen again.
    if (container.read(isDemoModeProvider)) {
        Snackbar::show(this, demo::nothingSentText(), SnackbarKind::Warning);
        co_return;
    }
    // The educators are read as they stand now; a list still loading or failed reads as empty and
    // leads to the warning below.
    const QList<EducatorProfile> educators =
        currentList<EducatorProfile>(container, supabaseEducatorsProvider);
    std::optional<EducatorProfile> educator;
    // The chosen educator wins when it is in the list; otherwise the first stands in, matching the
    // item the combo shows.
    for (const EducatorProfile& candidate : educators)
        if (candidate.id == m_selectedId) educator = candidate;
    if (!educator && !educators.isEmpty()) educator = educators.constFirst();
    if (!educator) {
        Snackbar::show(this, u"Seleziona un insegnante prima di inviare."_s, SnackbarKind::Warning);
        co_return;
    }
    const auto profileState = container.read(currentUserProfileProvider);
    // Without a loaded profile the send stops with no message, and the note is kept.
    if (!profileState.hasValue() || !profileState.value()) co_return;

    // self guards only the clearing of the note after the await. The write captures no `this`:
    // profile, educator, child, note text and id are copies, and the container is taken by
    // reference.
    QPointer<MeetingRequestForm> self(this);
    // Without the page's child, the request names the parent's first one: the children are read at the
    // send, so a request never goes out nameless because they were still loading or refused (a refusal
    // refuses the send and keeps the note).
    auto saving =
        m_save->run([&container, profile = *profileState.value(), educator = *educator, child = m_child,
                     note = m_note->toPlainText(), id = m_requestId]() -> QCoro::Task<> {
            QList<ChildProfile> children;
            if (!child) {
                // A refused read is tried again at the next send rather than refusing it for good.
                if (container.read(supabaseChildrenProvider).hasError())
                    container.invalidate(supabaseChildrenProvider);
                children = co_await container.future(supabaseChildrenProvider);
            }
            AppointmentRequest request = meetings::newRequest(
                profile, educator, meetings::requestChildName(child, children), note, Clock::now());
            request.id = id.take(request.id);
            const SupabaseDataService service = container.read(supabaseDataServiceProvider);
            const std::function<void()> reload = [&container] {
                container.invalidate(supabaseParentAppointmentsProvider);
            };
            // The reload callback invalidates the parent's appointments provider, so that list is
            // read again.
            auto sending = id.send(service.addAppointmentRequest(request), reload);
            co_await std::move(sending);
        });
    const bool sent = co_await std::move(saving);
    // The note is cleared only when the form still exists and the write succeeded; a failed send
    // leaves it as typed.
    if (self && sent) m_note->clear();
}
