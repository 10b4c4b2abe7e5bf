#include "screens/admin/canteen_settings_dialog.h"

#include "screens/admin/booking_deadline_button.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/app_ui.h"
#include "widgets/dialog_column.h"
#include "widgets/modal_overlay.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CanteenSettingsDialog::CanteenSettingsDialog(const BookingDeadline& stored, QWidget* parent)
    : QWidget(parent) {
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
    connect(m_save, &QPushButton::clicked, this,
            [this] { ModalOverlay::closeWith(this, QVariant::fromValue(chosen())); });
}

QCoro::Task<std::optional<QTime>> CanteenSettingsDialog::ask(QWidget* page, BookingDeadline stored) {
    AppUI::Builder build = [stored](ModalOverlay&) -> QWidget* { return new CanteenSettingsDialog(stored); };
    auto asking = AppUI::showDialog(page, std::move(build));
    const std::optional<QVariant> answer = co_await std::move(asking);
    if (!answer || answer->metaType() != QMetaType::fromType<QTime>()) co_return std::nullopt;
    co_return answer->value<QTime>();
}

QTime CanteenSettingsDialog::chosen() const {
    return m_time->deadline().time();
}
