/*
 * Shows one child's locker notes and lets the educator add, confirm and delete them. An AsyncBody
 * follows the child's notes provider and passes each result to buildNotes, which keeps one
 * SearchableList while keepList allows it and builds cards through noteCard. The card buttons
 * start the coroutines confirm and remove. Both write through the data service, invalidate the
 * notes provider on success so the body reloads, and check a QPointer after the await, because the
 * section may be destroyed while the request runs.
 */
#include "screens/educator/child_locker_section.h"

#include "screens/educator/locker_note_card.h"
#include "screens/educator/locker_note_sheet.h"
#include "services/data/guarded_write.h"
#include "services/providers/attendance_providers.h"
#include "services/providers/providers.h"
#include "services/rules/locker_notes.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/error_log.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/error_handler.h"
#include "widgets/icon_button.h"
#include "widgets/progress_button.h"
#include "widgets/searchable_list.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The empty state for no notes, loading and error alike. Each call makes a new label, one for each
// place it is shown.
QLabel* noNotes() {
    auto* text =
        themedLabel(u"Nessuna nota presente."_s, AppTheme::font(TextStyle::body), AppTheme::textGrey);
    text->setObjectName(u"noLockerNotesLabel"_s);
    return text;
}

} // namespace

ChildLockerSection::ChildLockerSection(const ScreenContext& context, const QString& childId, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_childId(childId) {
    setObjectName(u"childLockerSection"_s);
    auto* column = columnLayout(this, 8);

    m_header = new QWidget(this);
    m_header->setObjectName(u"lockerHeaderRow"_s);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    auto* title =
        themedLabel(u"Armadietto"_s, AppTheme::font(TextStyle::title), AppTheme::textDark, m_header);
    title->setObjectName(u"lockerTitleLabel"_s);
    header->addWidget(title, 1);
    m_add = iconButton(MaterialIcons::add_circle, u"Aggiungi nota"_s, AppTheme::color(Palette::deepOrange500),
                       28, m_header);
    m_add->setObjectName(u"addLockerNoteButton"_s);
    header->addWidget(m_add);
    column->addWidget(m_header);
    // The sheet coroutine runs detached, and the click handler returns at once.
    connect(m_add, &QToolButton::clicked, this,
            [this] { runDetached(this, openSheet<LockerNoteSheet>(this, m_context, this, m_childId)); });

    // No loading or error text for this list: until it has loaded it reads as empty.
    m_body = new AsyncBody(
        context, supabaseChildLockerNotesProvider(childId),
        [this](const QList<LockerNote>& notes, QWidget* shown) { return buildNotes(notes, shown); },
        {.loading = [] { return noNotes(); },
         .error = [](const QString&, std::function<void()>) { return noNotes(); },
         .keepContentOnError = true},
        this);
    column->addWidget(m_body);
    // Given more height than its notes need, the room goes below them instead of into the cards.
    column->addStretch(1);
}

QWidget* ChildLockerSection::buildNotes(const QList<LockerNote>& childNotes, QWidget* shown) {
    // The provider's notes are filtered again by this child's id before anything is shown.
    const QList<LockerNote> notes = locker::notesOfChild(childNotes, m_childId);
    // An empty result shows the empty label instead of a list.
    if (notes.isEmpty()) return noNotes();
    // keepList is given m_list, the widget currently shown and the notes. When it agrees, the
    // shown widget is returned unchanged and no new list is built.
    if (keepList(m_list, shown, notes)) return shown;
    // Otherwise a new list is made and remembered in m_list. Its rows are keyed by note id.
    m_list = new SearchableList<LockerNote>(
        {.id = [](const LockerNote& note) { return note.id; },
         .makeRow = [this](const LockerNote& note) { return noteCard(note); }});
    m_list->setItems(notes);
    return m_list;
}

QWidget* ChildLockerSection::noteCard(const LockerNote& note) {
    auto* card = new LockerNoteCard(note);
    // The id is copied so the lambdas do not depend on the note reference after this returns.
    const QString id = note.id;
    // A card may lack either button, and only the buttons it has are wired.
    if (ProgressButton* confirmButton = card->confirmButton())
        confirmButton->setAction([this, id] { return confirm(id); });
    if (QToolButton* deleteButton = card->deleteButton()) {
        connect(deleteButton, &QToolButton::clicked, this, [this, id, deleteButton] {
            // One request per note, however often it is clicked.
            deleteButton->setEnabled(false);
            runDetached(this, remove(id));
        });
    }
    return card;
}

QCoro::Task<> ChildLockerSection::confirm(QString noteId) {
    // Becomes null if the section is destroyed during the await. Both the error path and the
    // success path check it before touching the widget.
    QPointer<ChildLockerSection> self(this);
    // The container reference is taken before the await, so the reload lambda and the invalidation
    // use it rather than the member.
    state::ProviderContainer& container = m_context.container();
    try {
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        std::function<void()> reload = [&container] { invalidateLockerNotes(container); };
        auto confirming = reloadOnStale(service.updateLockerNote(noteId, std::nullopt, true), reload);
        // The await sits inside the try, so a failure of the request lands in the catch below.
        co_await std::move(confirming);
    } catch (const std::exception& error) {
        if (self) ErrorHandler::showError(self, error);
        co_return;
    }
    if (!self) co_return;
    // Invalidating makes the AsyncBody read the notes again, so the confirmed state shows.
    invalidateLockerNotes(container);
    Snackbar::show(this, u"Ricezione confermata!"_s);
}

QCoro::Task<> ChildLockerSection::remove(QString noteId) {
    // Guards the same way as confirm: the widget is used after the await only while it exists.
    QPointer<ChildLockerSection> self(this);
    state::ProviderContainer& container = m_context.container();
    try {
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        std::function<void()> reload = [&container] { invalidateLockerNotes(container); };
        auto removing = reloadOnStale(service.deleteLockerNote(noteId), reload);
        co_await std::move(removing);
    } catch (const std::exception& error) {
        // The family marked it as brought meanwhile: said, and the list shows it as it is now.
        if (isChangedMeanwhile(error)) {
            if (self) ErrorHandler::showError(self, error);
            co_return;
        }
        // Otherwise nothing is said: the note simply stays, and may be deleted again.
        logError(u"Eliminazione della nota non riuscita: "_s, error);
        if (self) {
            // The disable done on click is undone here. The card is found by note id among the
            // current children, not through the captured button.
            for (auto* card : findChildren<LockerNoteCard*>())
                if (card->note().id == noteId && card->deleteButton()) card->deleteButton()->setEnabled(true);
        }
        co_return;
    }
    // Unlike confirm, this returns silently when the section is gone. No snackbar is shown on
    // success.
    if (self) invalidateLockerNotes(container);
}
