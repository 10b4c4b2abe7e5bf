/*
 * Builds and runs the lunch booking and cancellation dialogs. The constructor lays out the text,
 * the note field (booking only) and the two buttons, and leaves busy handling to a FormSave. ask()
 * opens the dialog as a modal overlay and turns its closing value into a bool. confirm() rechecks
 * the deadline, then runs the caller's write through the FormSave and closes with true only when
 * the write succeeded.
 */
#include "screens/parent/lunch_dialog.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/dialog_column.h"
#include "widgets/form_save.h"
#include "widgets/modal_overlay.h"
#include "widgets/multi_line_field.h"
#include "widgets/progress_button.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

QString bookingText(const BookingDeadline& deadline) {
    // The cancellation time in the sentence comes from the deadline's own display text.
    return u"Stai per prenotare il pasto. Ricorda che la prenotazione potrà essere disdetta solo entro le "_s +
           deadline.displayText() +
           u" del mattino del giorno stesso.\n\nVuoi aggiungere delle note per la cucina (es. \"Pasta in "
           "bianco\")?"_s;
}

} // namespace

LunchDialog::LunchDialog(Kind kind, QDate day, const BookingDeadline& deadline, Action action,
                         QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_day(day)
    , m_deadline(deadline)
    , m_action(std::move(action)) {
    const bool booking = kind == Kind::book;
    const QString titleText = booking ? u"Conferma Pasto"_s : u"Annulla Pasto"_s;
    setObjectName(booking ? u"bookLunchDialog"_s : u"cancelLunchDialog"_s);
    const QColor accent = AppTheme::color(booking ? Palette::orange500 : AppTheme::errorRed);
    QVBoxLayout* column =
        dialogColumn(this, titleText,
                     {.icon = booking ? MaterialIcons::info_outline : MaterialIcons::warning_amber,
                      .iconColour = accent,
                      .iconSize = 26,
                      .titleObjectName = u"lunchDialogTitleLabel"_s,
                      .spacing = 14});

    auto* text = wrappedLabel(booking ? bookingText(deadline)
                                      : u"Sei sicuro di voler annullare la prenotazione del pasto per questa "
                                        "giornata?"_s,
                              AppTheme::font(TextStyle::body), AppTheme::textDark, this);
    text->setObjectName(u"lunchDialogTextLabel"_s);
    column->addWidget(text);

    // Only a booking has a note field; for a cancellation m_notes stays null, which the busy look
    // and confirm() both check.
    if (booking) {
        m_notes = multiLineEdit(
            u"lunchNotesEdit"_s, u"Note opzionali"_s,
            {.font = AppTheme::font(TextStyle::body), .placeholder = u"Note opzionali..."_s}, this);
        text->setBuddy(m_notes);
        column->addWidget(m_notes);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_keep = new QPushButton(booking ? u"ANNULLA"_s : u"MANTIENI PASTO"_s, this);
    m_keep->setObjectName(u"lunchDialogKeepButton"_s);
    Style::button(m_keep, ButtonVariant::text, {.colour = AppTheme::color(AppTheme::textGrey)});
    ModalOverlay::markCancelButton(m_keep);
    buttons->addWidget(m_keep);
    m_confirm = new ProgressButton(booking ? u"CONFERMA"_s : u"ANNULLA PRENOTAZIONE"_s, this);
    m_confirm->setObjectName(u"lunchDialogConfirmButton"_s);
    Style::button(m_confirm, ButtonVariant::primary, {.colour = accent, .size = ButtonSize::compact});
    m_confirm->setDefault(true);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);

    m_save = new FormSave(this, {});
    m_save->guard(m_keep);
    // While the write runs, the confirm button shows progress and the note turns read-only, so the
    // text cannot change under a running write.
    m_save->setBusyLook([this](bool busy) {
        m_confirm->setBusy(busy);
        if (m_notes) m_notes->setReadOnly(busy);
    });
    connect(m_keep, &QPushButton::clicked, this, [this] {
        // A tap on the keep button during a write is ignored, so the dialog cannot close while its
        // write is still pending.
        if (!isBusy()) ModalOverlay::dismiss(this);
    });
    // confirm() runs detached; its own isBusy check drops a second click while the first write
    // runs.
    connect(m_confirm, &QPushButton::clicked, this, [this] { runDetached(this, confirm()); });
}

QCoro::Task<bool> LunchDialog::ask(QWidget* context, Kind kind, QDate day, BookingDeadline deadline,
                                   Action action) {
    // The builder holds its own copies of kind, day, deadline and action, so it needs nothing from
    // ask()'s frame when the overlay calls it.
    AppUI::Builder build = [kind, day, deadline, action = std::move(action)](ModalOverlay&) -> QWidget* {
        return new LunchDialog(kind, day, deadline, action);
    };
    // Refused by a tap beside it while the write runs: only its buttons close it.
    auto asking = AppUI::showDialog(context, std::move(build),
                                    {.width = 420, .dismissible = false, .escapeCloses = true});
    const std::optional<QVariant> result = co_await std::move(asking);
    // An empty result, or any value that converts to false, gives false; confirm() closes with
    // true only after a saved write.
    co_return result && result->toBool();
}

bool LunchDialog::isBusy() const {
    return m_save->isSaving();
}

QString LunchDialog::deadlinePassedText(const BookingDeadline& deadline) {
    return u"Il termine delle "_s + deadline.displayText() +
           u" è passato: il pasto di questo giorno non può più essere prenotato né annullato."_s;
}

QCoro::Task<> LunchDialog::confirm() {
    if (isBusy()) co_return;
    // The dialog may have stayed open past the deadline: the kitchen's list is closed by then.
    if (m_deadline.locksDay(m_day, Clock::now())) {
        // The window is taken before closeWith, so the snackbar gets a parent that is not the
        // dialog being closed.
        QWidget* window = this->window();
        ModalOverlay::closeWith(this, false);
        Snackbar::show(window, deadlinePassedText(m_deadline), SnackbarKind::Error,
                       Snackbar::defaultDurationMs, MaterialIcons::error_outline);
        co_return;
    }
    // Tells after the await whether the dialog still exists.
    QPointer<LunchDialog> self(this);
    // A copy in the write: it finishes even when the dialog goes meanwhile. A failure leaves the dialog
    // open for another try, the note as typed.
    auto write = [action = m_action, notes = m_notes ? m_notes->toPlainText() : QString()]() {
        return action(notes);
    };
    // The FormSave runs the write and yields whether it succeeded; on failure the dialog stays
    // open as the header describes.
    auto saving = m_save->run(std::move(write));
    const bool saved = co_await std::move(saving);
    // `this` is used only after self shows the dialog still exists.
    if (self && saved) ModalOverlay::closeWith(this, true);
}
