/*
 * Builds the sheet for a new locker note: a two-line text field and an "AGGIUNGI NOTA" button
 * whose action is add(). add() reads the signed-in school, builds the note with locker::newNote
 * and awaits the insert through the Supabase data service. After the await, the outcome is
 * reported once: on the page if it is visible, otherwise on the sheet if it still exists. A stored
 * note also invalidates the locker notes and closes the sheet with true. The first press's moment
 * is kept in m_moment, so later presses reuse it.
 */
#include "screens/educator/locker_note_sheet.h"

#include "services/providers/attendance_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/locker_notes.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "widgets/error_handler.h"
#include "widgets/main_action_button.h"
#include "widgets/multi_line_field.h"
#include "widgets/progress_button.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Shared by the exception report and the missing-profile snackbar, so both read as a failed add.
const QString addFailurePrefix = u"Errore durante l'aggiunta: "_s;

} // namespace

LockerNoteSheet::LockerNoteSheet(const ScreenContext& context, QWidget* page, const QString& childId,
                                 QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_page(page)
    , m_childId(childId) {
    setObjectName(u"LockerNoteSheet"_s);
    SheetScaffold scaffold(this, u"Nuova Nota Armadietto"_s, QString(),
                           {.titleStyle = TextStyle::headline,
                            .icon = IconData::material(MaterialIcons::backpack),
                            .iconColour = AppTheme::color(Palette::deepOrange500),
                            .spacing = 16});
    QVBoxLayout* column = scaffold.column();

    m_text = multiLineField(u"Cosa manca? (es. Pannolini, Bavaglino)"_s, u"lockerNoteTextEdit"_s,
                            {.lines = 2}, column, this);

    // The action hands add()'s task back to the button instead of starting it detached.
    m_add = mainActionButton(
        u"AGGIUNGI NOTA"_s, u"addLockerNoteSubmitButton"_s, [this] { return add(); },
        AppTheme::color(Palette::deepOrange500), this);
    column->addWidget(m_add);
}

QCoro::Task<> LockerNoteSheet::add() {
    const QString text = m_text->toPlainText();
    // A text of only spaces or newlines stops here with no write and no message; otherwise the
    // untrimmed text is what the note gets.
    if (text.trimmed().isEmpty()) co_return;
    // One id and moment for the note, whatever press stores it.
    if (!m_moment.isValid()) m_moment = Clock::now();
    // Everything the write needs is copied first: the sheet may be closed while it runs.
    QPointer<LockerNoteSheet> self(this);
    const ScreenContext context = m_context;
    state::ProviderContainer& container = context.container();
    const QPointer<QWidget> page = m_page;
    const QString childId = m_childId;
    const QDateTime moment = m_moment;

    // Inside the try, the failure and the missing-profile case are only recorded; reporting
    // happens once after it, with the widget chosen below.
    std::exception_ptr failure;
    bool noProfile = false;
    try {
        // An empty result means no signed-in profile: nothing is written and the "Profilo utente
        // non disponibile" snackbar follows.
        const std::optional<SignedInSchool> school = co_await signedInSchool(container);
        if (school) {
            const std::optional<LockerNote> note = locker::newNote(text, childId, school->profileId, moment);
            const SupabaseDataService service = container.read(supabaseDataServiceProvider);
            auto storing = service.insertLockerNote(school->schoolId, *note);
            co_await std::move(storing);
        } else {
            noProfile = true;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Said on the page while it is shown (the sheet, when still open, is over it), else on the sheet.
    QWidget* const reporter = page && page->isVisible() ? page.data() : self.data();
    if (failure) {
        // The sheet stays open with the text, so the educator can try again.
        if (reporter) ErrorHandler::showError(reporter, failure, addFailurePrefix);
        co_return;
    }
    if (noProfile) {
        if (reporter)
            Snackbar::show(reporter,
                           addFailurePrefix + u"Profilo utente non disponibile. Accedi di nuovo e riprova."_s,
                           SnackbarKind::Error, Snackbar::defaultDurationMs, MaterialIcons::error_outline);
        co_return;
    }
    // Uses the container of the copied context, so the locker reloads even when the sheet was
    // closed during the write.
    invalidateLockerNotes(container);
    // The result true tells the opener that the note was stored; a closed sheet is skipped.
    if (self) ModalOverlay::closeWith(self, true);
    // The success message goes only to a visible page, never to the sheet, which has just closed.
    if (page && page->isVisible()) Snackbar::show(page, u"Nota aggiunta all'armadietto!"_s);
}
