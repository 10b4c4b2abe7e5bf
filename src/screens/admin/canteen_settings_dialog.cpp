#include "screens/admin/canteen_settings_dialog.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/date_pickers.h"
#include "widgets/dialog_column.h"
#include "widgets/modal_overlay.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CanteenSettingsDialog::CanteenSettingsDialog(const BookingDeadline& stored, QWidget* parent)
    : QWidget(parent)
    , m_chosen(stored.time()) {
    setObjectName(u"CanteenSettingsDialog"_s);
    QVBoxLayout* column = dialogColumn(this, MaterialIcons::settings, AppTheme::color(Palette::orange500),
                                       u"Impostazioni Mensa"_s);

    column->addWidget(themedLabel(u"Orario Chiusura Prenotazioni"_s,
                                  AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark,
                                  this));
    column->addWidget(wrappedLabel(u"Oltre questo orario i numeri dei pasti saranno bloccati e inviati via "
                                   "notifica allo staff."_s,
                                   AppTheme::font(TextStyle::footnote), AppTheme::textGrey, this));

    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(10);
    timeRow->addWidget(new UniversalIcon(IconData::material(MaterialIcons::access_time),
                                         AppTheme::color(AppTheme::textGrey), 22, this));
    auto* label =
        themedLabel(u"Scadenza odierna"_s, AppTheme::font(TextStyle::body), AppTheme::textDark, this);
    timeRow->addWidget(label, 1);
    m_time = new QPushButton(this);
    m_time->setObjectName(u"deadlineTimeButton"_s);
    Style::button(m_time, ButtonVariant::primary,
                  {.colour = AppTheme::color(Palette::orange500), .size = ButtonSize::compact});
    label->setBuddy(m_time);
    timeRow->addWidget(m_time);
    column->addLayout(timeRow);
    connect(m_time, &QPushButton::clicked, this, [this] { runDetached(this, pickTime()); });

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(u"Annulla"_s, this);
    m_cancel->setObjectName(u"settingsCancelButton"_s);
    Style::button(m_cancel, ButtonVariant::text,
                  {.colour = AppTheme::color(AppTheme::textGrey), .size = ButtonSize::compact});
    ModalOverlay::markCancelButton(m_cancel);
    m_save = new QPushButton(u"Salva"_s, this);
    m_save->setObjectName(u"settingsSaveButton"_s);
    Style::button(m_save, ButtonVariant::primary,
                  {.colour = AppTheme::color(Palette::orange500), .size = ButtonSize::compact});
    m_save->setDefault(true);
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    column->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, [this] { ModalOverlay::dismiss(this); });
    connect(m_save, &QPushButton::clicked, this,
            [this] { ModalOverlay::closeWith(this, QVariant::fromValue(m_chosen)); });
    showChosen();
}

QCoro::Task<std::optional<QTime>> CanteenSettingsDialog::ask(QWidget* page, BookingDeadline stored) {
    AppUI::Builder build = [stored](ModalOverlay&) -> QWidget* { return new CanteenSettingsDialog(stored); };
    auto asking = AppUI::showDialog(page, std::move(build));
    const std::optional<QVariant> answer = co_await std::move(asking);
    if (!answer || answer->metaType() != QMetaType::fromType<QTime>()) co_return std::nullopt;
    co_return answer->value<QTime>();
}

void CanteenSettingsDialog::showChosen() {
    const QString text = BookingDeadline::fromTime(m_chosen).displayText();
    m_time->setText(text);
    m_time->setAccessibleName(u"Scadenza odierna "_s + text);
}

QCoro::Task<> CanteenSettingsDialog::pickTime() {
    QPointer<CanteenSettingsDialog> self(this);
    const std::optional<QTime> picked =
        co_await TimePicker::pick(this, m_chosen, u"Seleziona ora"_s, AppTheme::color(Palette::orange500));
    if (!self || !picked) co_return;
    m_chosen = *picked;
    showChosen();
}
