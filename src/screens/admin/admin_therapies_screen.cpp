/*
 * Builds the therapy administration page, with the scheduling form above a history of the school's
 * appointments. The history body is rebuilt whenever the appointments provider yields a new list
 * and whenever the older-sessions helper changes. buildHistory merges both sources and places them
 * in a searchable list whose rows are made lazily. Only scheduled sessions get a delete button.
 * deleteSession asks first, then always invalidates the provider and reads the older sessions
 * again, so the list shows the result whether or not the delete worked.
 */
#include "screens/admin/admin_therapies_screen.h"

#include "screens/admin/therapy_schedule_form.h"
#include "screens/shared/therapy/older_sessions.h"
#include "services/providers/providers.h"
#include "services/providers/therapy_providers.h"
#include "services/rules/therapy_sessions.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/error_handler.h"
#include "widgets/icon_button.h"
#include "widgets/list_tile.h"
#include "widgets/page_scaffold.h"
#include "widgets/press_once.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/text_field.h" // complete type for the list's QPointer member
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// absent and any value outside the three cases both fall through to the cancel icon.
char32_t statusIcon(TherapyStatus status) {
    switch (status) {
    case TherapyStatus::scheduled:
        return MaterialIcons::event;
    case TherapyStatus::present:
        return MaterialIcons::check_circle;
    case TherapyStatus::absent:
        break;
    }
    return MaterialIcons::cancel;
}

// The time is shown in local time, so a session stored at 08:30 UTC reads 10:30 in a UTC+2 zone.
// The notes become a second line only when they are not empty.
ListTile* sessionRow(const TherapyAppointment& session, QWidget* parent) {
    QStringList lines{session.scheduledDateTime.toLocalTime().toString(u"dd/MM/yyyy HH:mm"_s)};
    if (!session.notes.isEmpty()) lines.append(session.notes);
    auto* row = new ListTile(session.childName + u" - "_s + TherapyStatusExt::displayName(session.status),
                             lines, parent);
    row->setObjectName(u"therapyHistoryRow"_s);
    TintedIconCircle* mark =
        row->setLeadingIcon(statusIcon(session.status), therapy::statusColour(session.status), 44);
    mark->setObjectName(u"therapyStatusMark"_s);
    row->titleLabel()->setFont(AppTheme::font(TextStyle::bodyLarge, QFont::Bold));
    // A second entry exists only when notes were added, so the last subtitle label is the notes
    // line; it is set in grey italics.
    if (lines.size() > 1) {
        QLabel* notes = row->subtitleLabels().constLast();
        notes->setObjectName(u"therapyHistoryNotesLabel"_s);
        QFont italic = notes->font();
        italic.setItalic(true);
        notes->setFont(italic);
        Style::textColour(notes, AppTheme::color(Palette::grey700));
    }
    return row;
}

} // namespace

AdminTherapiesScreen::AdminTherapiesScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, u"Gestione Terapie"_s, context);

    auto* content = new QWidget;
    auto* column = columnLayout(content, 16, {20, 20, 20, 32});
    m_form = new TherapyScheduleForm(context, content);
    column->addWidget(m_form);
    column->addWidget(
        themedLabel(u"Storico Terapie"_s, AppTheme::font(TextStyle::title), AppTheme::textDark, content));
    // Its changed signal rebuilds the history, so older sessions appear without the provider being
    // read again.
    m_older = therapy::olderSessions(context.container(), therapy::SessionsOf::school, this);
    m_history = new AsyncBody(
        context, supabaseTherapyAppointmentsProvider,
        [this](const QList<TherapyAppointment>& sessions) { return buildHistory(sessions); },
        {.errorPrefix = u"Errore caricamento: "_s}, content);
    connect(m_older, &OlderItemsBase::changed, m_history, &AsyncBody::rebuild);
    column->addWidget(m_history);
    column->addStretch(1);

    QScrollArea* scroll = scrollingColumn(content);
    Style::scrollBackground(scroll, AppTheme::color(Palette::grey100));
    scaffold.setBody(scroll);
}

QWidget* AdminTherapiesScreen::buildHistory(const QList<TherapyAppointment>& listed) {
    const QList<TherapyAppointment> sessions = therapy::withOlderSessions(*m_older, listed);
    // The empty note is shown only when neither the provider nor the older sessions have anything.
    if (sessions.isEmpty()) {
        return m_older->underEmpty(centredNote(u"Nessuna terapia programmata."_s, u"noTherapiesLabel"_s));
    }
    auto* view = new QWidget;
    auto* column = columnLayout(view, 12);
    // A school's year holds hundreds of sessions: rows are made as they scroll into view.
    SearchableListOptions<TherapyAppointment> options;
    // Rows are keyed by session id.
    options.id = [](const TherapyAppointment& session) { return session.id; };
    options.makeRow = [this](const TherapyAppointment& session) -> QWidget* { return historyRow(session); };
    auto* list = new SearchableList<TherapyAppointment>(std::move(options), view);
    list->setObjectName(u"therapyHistoryList"_s);
    list->setItems(sessions);
    column->addWidget(list);
    column->addWidget(m_older->button(view), 0, Qt::AlignHCenter);
    return view;
}

QWidget* AdminTherapiesScreen::historyRow(const TherapyAppointment& session) {
    // Made without a parent; the list takes it when it builds the row.
    ListTile* row = sessionRow(session, nullptr);
    if (session.status == TherapyStatus::scheduled) {
        QToolButton* remove = iconButton(MaterialIcons::delete_, u"Elimina terapia"_s,
                                         AppTheme::color(Palette::red500), 24, nullptr);
        remove->setObjectName(u"deleteTherapyButton"_s);
        // The id is copied so the closure keeps no reference to the session, which belongs to the
        // list's items.
        const QString id = session.id;
        writeOnPress(remove, this, [this, id] { return deleteSession(id); });
        row->setTrailing(remove);
    }
    return row;
}

QCoro::Task<> AdminTherapiesScreen::deleteSession(QString sessionId) {
    QPointer<AdminTherapiesScreen> self(this);
    // Nothing is deleted unless the user confirms, and self is checked because the page may close
    // while the dialog is open.
    auto asking = AppUI::showConfirmDialog(this, {.title = u"Elimina"_s,
                                                  .text = u"Vuoi eliminare questo appuntamento?"_s,
                                                  .confirmLabel = u"Elimina"_s});
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed) co_return;
    state::ProviderContainer& container = m_context.container();
    // The failure is kept rather than thrown, so the provider is invalidated and the older
    // sessions read again even after an error; the error is shown last.
    std::exception_ptr failure;
    try {
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        co_await service.deleteTherapyAppointment(sessionId);
    } catch (...) {
        failure = std::current_exception();
    }
    container.invalidate(supabaseTherapyAppointmentsProvider);
    if (self) m_older->readAgain();
    // Said rather than silent: the row staying would otherwise look like a deletion that did not happen.
    if (failure && self) ErrorHandler::showError(this, failure, u"Eliminazione non riuscita: "_s);
}
