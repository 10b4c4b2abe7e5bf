/*
 * Builds the canteen settings dialog and runs its save. The constructor lays out the heading, the
 * deadline row set from the stored deadline, and the "Annulla" and "Salva" buttons; "Salva" starts
 * saveChosen detached, which runs the page's Save through FormSave and closes the overlay with
 * true once the write succeeded and the dialog still exists. ask shows the dialog over the page
 * and turns the overlay's answer into a bool.
 */
#include "screens/admin/canteen_settings_dialog.h"

#include "screens/admin/booking_deadline_button.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/dialog_column.h"
#include "widgets/form_save.h"
#include "widgets/modal_overlay.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CanteenSettingsDialog::CanteenSettingsDialog(const BookingDeadline& stored, Save save, QWidget* parent)
    : QWidget(parent)
    , m_write(std::move(save)) {
    setObjectName(u"CanteenSettingsDialog"_s);
    QVBoxLayout* column = dialogColumn(this, MaterialIcons::settings, AppTheme::color(Palette::orange500),
                                       u"Impostazioni Mensa"_s);

    BookingDeadlineButton::addHeading(
        column,
        u"Oltre questo orario i numeri dei pasti saranno bloccati e inviati via "
        "notifica allo staff."_s,
        this);

    auto* label =
        themedLabel(u"Scadenza odierna"_s, AppTheme::font(TextStyle::body), AppTheme::textDark, this);
    m_time = BookingDeadlineButton::addRow(column, label, u"Scadenza odierna "_s,
                                           AppTheme::color(AppTheme::textGrey), 22, this);
    m_time->setObjectName(u"deadlineTimeButton"_s);
    // Any stored value shows as the time the picker opens on.
    m_time->setDeadline(BookingDeadline::fromTime(stored.time()));
    label->setBuddy(m_time);

    m_cancel = new QPushButton(u"Annulla"_s, this);
    m_cancel->setObjectName(u"settingsCancelButton"_s);
    m_save = new QPushButton(u"Salva"_s, this);
    m_save->setObjectName(u"settingsSaveButton"_s);
    addDialogActions(
        column, m_cancel, m_save,
        {.colour = AppTheme::color(Palette::orange500), .cancelColour = AppTheme::color(AppTheme::textGrey)});
    connect(m_cancel, &QPushButton::clicked, this, [this] { ModalOverlay::dismiss(this); });
    m_saving = new FormSave(this, {});
    m_saving->guard({m_time, m_cancel, m_save});
    connect(m_save, &QPushButton::clicked, this, [this] { runDetached(this, saveChosen()); });
}

QCoro::Task<bool> CanteenSettingsDialog::ask(QWidget* page, BookingDeadline stored, Save save) {
    // The builder holds its own copies of stored and save, and hands save to the dialog it builds.
    AppUI::Builder build = [stored, save](ModalOverlay&) -> QWidget* {
        return new CanteenSettingsDialog(stored, save);
    };
    auto asking = AppUI::showDialog(page, std::move(build));
    const std::optional<QVariant> answer = co_await std::move(asking);
    // No answer, or an answer that is not true (as after "Annulla"), gives false; only
    // closeWith(this, true) gives true.
    co_return answer && answer->toBool();
}

QCoro::Task<> CanteenSettingsDialog::saveChosen() {
    // Tracks whether the dialog is destroyed while the write is awaited.
    QPointer<CanteenSettingsDialog> self(this);
    // The write's own copies: the dialog may be gone before it answers.
    std::function<QCoro::Task<>()> write = [save = m_write, time = chosen()] { return save(time); };
    auto running = m_saving->run(std::move(write));
    const bool saved = co_await std::move(running);
    // A failed write leaves the dialog open with its time; closing also needs the dialog to still
    // exist.
    if (saved && self) ModalOverlay::closeWith(this, true);
}

// The time on the button, which is what saveChosen passes to the write.
QTime CanteenSettingsDialog::chosen() const {
    return m_time->deadline().time();
}
