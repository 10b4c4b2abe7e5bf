/*
 * Shows the school's locker requests for one child, one row per request, and lets the family
 * report an open request as brought. An AsyncBody feeds the whole school's notes from
 * supabaseLockerNotesProvider into build, which keeps only this child's notes and reuses the
 * current list when keepList allows. row chooses each row's trailing part from locker::stateOf: a
 * green check, the waiting mark, or the PORTATO button. That button runs markBrought, which writes
 * the change, invalidates the notes provider and reports the outcome in a snackbar.
 */
#include "screens/parent/family_locker_sheet.h"

#include "screens/parent/family_sheet_list.h"
#include "screens/shared/board/board_page.h"
#include "services/data/guarded_write.h"
#include "services/providers/attendance_providers.h"
#include "services/providers/providers.h"
#include "services/rules/locker_notes.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/error_handler.h"
#include "widgets/list_tile.h"
#include "widgets/press_once.h"
#include "widgets/searchable_list.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The trailing mark of a request reported as brought but not yet confirmed: an hourglass over a
// caption, both centred. The same text is set as the accessible name so screen readers speak the
// mark.
QWidget* awaitingCheck() {
    auto* box = new QWidget;
    box->setObjectName(u"awaitingCheck"_s);
    auto* column = columnLayout(box, 2);
    const QColor orange = AppTheme::color(Palette::orange500);
    column->addWidget(new UniversalIcon(IconData::material(MaterialIcons::hourglass_top), orange, 20, box), 0,
                      Qt::AlignHCenter);
    auto* text = themedLabel(u"In verifica"_s, AppTheme::font(TextStyle::caption, QFont::Bold), orange, box);
    text->setObjectName(u"awaitingCheckLabel"_s);
    column->addWidget(text, 0, Qt::AlignHCenter);
    box->setAccessibleName(u"In verifica"_s);
    return box;
}

} // namespace

FamilyLockerSheet::FamilyLockerSheet(const ScreenContext& context, const ChildProfile& child, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_child(child) {
    setObjectName(u"FamilyLockerSheet"_s);
    SheetScaffold scaffold(this, u"Armadietto"_s, u"Cosa ha richiesto la scuola?"_s,
                           {.icon = IconData::material(MaterialIcons::backpack),
                            .iconColour = AppTheme::color(Palette::deepOrange500),
                            .spacing = 12});
    QVBoxLayout* column = scaffold.column();
    column->addWidget(Style::dividerLine(this));

    // The body calls build on each load of the provider, passing the widget it shows now; its
    // loading and error looks come from familySheetBodyOptions with this sheet's message.
    m_body = new AsyncBody(
        context, supabaseLockerNotesProvider,
        [this](const QList<LockerNote>& notes, QWidget* shown) { return build(notes, shown); },
        familySheetBodyOptions(u"Impossibile caricare le richieste dell'armadietto."_s));
    column->addWidget(m_body, 1);
}

// Walks the list's items and asks for each row by note id; rows that are not a ListTile are
// skipped, and a sheet whose list is not built yet yields an empty result.
QList<ListTile*> FamilyLockerSheet::rows() const {
    QList<ListTile*> found;
    if (!m_list) return found;
    for (const LockerNote& note : m_list->items())
        if (auto* tile = qobject_cast<ListTile*>(m_list->rowFor(note.id))) found.append(tile);
    return found;
}

// True when the body shows the widget named emptyLockerLabel, the one the list's empty look
// creates in build.
bool FamilyLockerSheet::isEmptyShown() const {
    return familySheetShows(m_body, u"emptyLockerLabel"_s);
}

QWidget* FamilyLockerSheet::build(const QList<LockerNote>& schoolNotes, QWidget* shown) {
    // The provider delivers notes for the whole school, so they are filtered down to this sheet's
    // child before anything is shown.
    const QList<LockerNote> notes = locker::notesOfChild(schoolNotes, m_child.id);
    // When keepList accepts the existing list for these notes, the widget already on screen is
    // returned and no new list is made.
    if (keepList(m_list, shown, notes)) return shown;
    m_list =
        new SearchableList<LockerNote>({.id = [](const LockerNote& note) { return note.id; },
                                        .makeRow = [this](const LockerNote& note) { return row(note); },
                                        .look = {.empty = [] {
                                            return centredNote(u"Tutto in ordine! Non manca nulla."_s,
                                                               u"emptyLockerLabel"_s, TextStyle::bodyLarge);
                                        }}});
    m_list->setItems(notes);
    return familySheetList(u"lockerRequests"_s, m_list);
}

ListTile* FamilyLockerSheet::row(const LockerNote& note) {
    const locker::NoteState state = locker::stateOf(note);
    const bool resolved = state == locker::NoteState::resolved;
    // The single subtitle line is a fixed prefix followed by the date text from locker::addedText.
    auto* tile = new ListTile(note.note, {u"Richiesto il "_s + locker::addedText(note)}, this);
    tile->setObjectName(u"lockerRequestRow"_s);
    tile->setLeadingIcon(MaterialIcons::backpack,
                         AppTheme::color(resolved ? Palette::green500 : Palette::deepOrange500));
    // A resolved request is struck through and greyed; open and brought ones stay bold and dark.
    QFont titleFont = AppTheme::font(TextStyle::bodyLarge, QFont::Bold);
    titleFont.setStrikeOut(resolved);
    tile->titleLabel()->setFont(titleFont);
    Style::textColour(tile->titleLabel(),
                      AppTheme::color(resolved ? AppTheme::textGrey : AppTheme::textDark));

    switch (state) {
    case locker::NoteState::resolved: {
        auto* check = new UniversalIcon(IconData::material(MaterialIcons::check_circle),
                                        AppTheme::color(Palette::green500), 28);
        check->setObjectName(u"lockerResolvedMark"_s);
        check->setAccessibleName(u"Ricevuto"_s);
        tile->setTrailing(check);
        break;
    }
    case locker::NoteState::brought:
        tile->setTrailing(awaitingCheck());
        break;
    case locker::NoteState::open: {
        auto* brought = new QPushButton(u"PORTATO"_s);
        brought->setObjectName(u"broughtButton"_s);
        Style::button(brought, ButtonVariant::primary,
                      {.colour = AppTheme::color(Palette::deepOrange500), .size = ButtonSize::compact});
        // The id is copied so the press lambda keeps only the id, not the note.
        const QString id = note.id;
        writeOnPress(brought, this, [this, id] { return markBrought(id); });
        tile->setTrailing(brought);
        break;
    }
    }
    return tile;
}

QCoro::Task<> FamilyLockerSheet::markBrought(QString noteId) {
    // The sheet may be closed while the write runs; self tells, after the await, whether it still
    // exists before it is touched.
    QPointer<FamilyLockerSheet> self(this);
    state::ProviderContainer& container = m_context.container();
    try {
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        std::function<void()> reload = [&container] { invalidateLockerNotes(container); };
        // reloadOnStale is given the reload step to run when it handles a stale write; the normal
        // reload after success happens below.
        auto marking = reloadOnStale(service.updateLockerNote(noteId, true, std::nullopt), reload);
        co_await std::move(marking);
    } catch (const std::exception& error) {
        // On failure the error text is shown only if the sheet still exists and is visible. The
        // co_return then skips the invalidation below.
        if (self && isVisible()) Snackbar::show(this, ErrorHandler::getMessage(error), SnackbarKind::Error);
        co_return;
    }
    // After a successful write the notes provider is invalidated, so the list is read again with
    // the request in its new state.
    invalidateLockerNotes(container);
    if (self && isVisible())
        Snackbar::show(this, u"Segnato come portato! In attesa di conferma."_s, SnackbarKind::Info,
                       Snackbar::defaultDurationMs);
}
