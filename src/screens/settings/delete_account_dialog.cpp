/*
 * Builds the account-deletion dialog and gates its single action: the confirm button is enabled
 * only while the line edit holds the confirmation word and no deletion runs. A FormSave runs the
 * deletion action. Its busy callback re-runs updateButtons, so the buttons follow the saving state
 * as well as each text change. confirm() is the one path into the deletion, reached from the
 * button through runDetached, and it emits deleted() only when the run reports success and the
 * dialog still exists.
 */
#include "screens/settings/delete_account_dialog.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/dialog_column.h"
#include "widgets/form_save.h"
#include "widgets/modal_overlay.h"
#include "widgets/progress_button.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Used both as the line edit's placeholder and as the text isConfirmation compares against.
const QString confirmationWord = u"ELIMINA"_s;

} // namespace

bool DeleteAccountDialog::isConfirmation(const QString& typed) {
    // The match is case-sensitive after trimming: "  ELIMINA " passes, "elimina" and "ELIMINA!" do
    // not.
    return typed.trimmed() == confirmationWord;
}

DeleteAccountDialog::DeleteAccountDialog(DeleteAction deleteAccount, QWidget* parent)
    : QWidget(parent)
    , m_deleteAccount(std::move(deleteAccount)) {
    setObjectName(u"deleteAccountDialog"_s);
    const QColor red = AppTheme::color(AppTheme::errorRed);
    QVBoxLayout* column = dialogColumn(this, u"Elimina Account"_s,
                                       {.icon = MaterialIcons::warning,
                                        .iconColour = red,
                                        .iconSize = 26,
                                        .titleColour = red,
                                        .titleObjectName = u"deleteDialogTitleLabel"_s,
                                        .spacing = 14});

    auto* text =
        new QLabel(u"Questa azione è irreversibile. Tutti i tuoi dati, inclusi i profili dei bambini, "
                   "le comunicazioni e la cronologia, verranno eliminati definitivamente.\n\n"
                   "Per confermare, scrivi \"ELIMINA\" qui sotto:"_s,
                   this);
    text->setObjectName(u"deleteDialogTextLabel"_s);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(AppTheme::bodyMedium());
    column->addWidget(text);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(u"confirmationLineEdit"_s);
    m_edit->setPlaceholderText(confirmationWord);
    m_edit->setAccessibleName(u"Parola di conferma"_s);
    text->setBuddy(m_edit);
    column->addWidget(m_edit);
    column->addSpacing(4);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_cancel = new QPushButton(u"Annulla"_s, this);
    m_cancel->setObjectName(u"cancelButton"_s);
    Style::button(m_cancel, ButtonVariant::text, {.colour = AppTheme::color(AppTheme::textGrey)});
    ModalOverlay::markCancelButton(m_cancel);
    row->addWidget(m_cancel);
    m_confirm = new ProgressButton(u"Elimina definitivamente"_s, this);
    m_confirm->setObjectName(u"confirmDeleteButton"_s);
    Style::button(m_confirm, ButtonVariant::danger, {.size = ButtonSize::compact});
    m_confirm->setDefault(true);
    row->addWidget(m_confirm);
    column->addLayout(row);

    connect(m_edit, &QLineEdit::textChanged, this, &DeleteAccountDialog::updateButtons);
    m_save = new FormSave(this, {});
    // The busy flag is ignored: updateButtons reads isSaving() itself, so the start and the end of
    // a run both refresh the buttons.
    m_save->setBusyLook([this](bool) { updateButtons(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // While a deletion runs, Cancel is ignored even if a press reaches it, so the dialog stays
        // open until the run ends.
        if (!isDeleting()) ModalOverlay::dismiss(this);
    });
    connect(m_confirm, &QPushButton::clicked, this, [this] { runDetached(this, confirm()); });
    // The initial call leaves confirm disabled, because the edit starts empty.
    updateButtons();
}

bool DeleteAccountDialog::isDeleting() const {
    return m_save->isSaving();
}

void DeleteAccountDialog::updateButtons() {
    const bool deleting = isDeleting();
    m_cancel->setEnabled(!deleting);
    m_confirm->setBusy(deleting);
    m_confirm->setEnabled(!deleting && isConfirmation(m_edit->text()));
}

QCoro::Task<> DeleteAccountDialog::confirm() {
    // confirm() is public and can be called directly, so it repeats the checks that updateButtons
    // applies to the button.
    if (isDeleting() || !isConfirmation(m_edit->text())) co_return;
    // The dialog can be destroyed while the deletion is awaited; the QPointer tells whether it is
    // still alive before the signal is emitted.
    QPointer<DeleteAccountDialog> self(this);
    auto deleting = m_save->run(m_deleteAccount);
    const bool done = co_await std::move(deleting);
    // A false result from the run means the deletion failed, so no signal is sent and the dialog
    // stays usable.
    if (self && done) Q_EMIT deleted();
}
