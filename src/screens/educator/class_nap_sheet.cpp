/*
 * Offers start and end buttons for a class-wide nap. Each button opens a time picker preset to the
 * current time. A picked time closes the sheet with a ClassNapChoice recording which button was
 * pressed and the time chosen. A cancelled picker leaves the sheet open. The picking runs as a
 * coroutine started through runDetached with the sheet.
 */
#include "screens/educator/class_nap_sheet.h"

#include "models/event_type.h"
#include "screens/educator/nap_buttons.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/date_pickers.h"
#include "widgets/progress_button.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ClassNapSheet::ClassNapSheet(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"ClassNapSheet"_s);
    SheetScaffold scaffold(this, u"Ninna 💤"_s, u"Registra Inizio o Fine"_s,
                           {.margins = QMargins(24, 24, 24, 32)});
    QVBoxLayout* column = scaffold.column();
    column->addSpacing(16);
    const QColor colour = EventTypeExtension::color(EventType::sleep);
    Style::textColour(scaffold.titleLabel(), colour);
    const NapButtons buttons = addNapButtons(column, this, u"classNapStartButton"_s, u"classNapEndButton"_s);
    m_start = buttons.start;
    m_end = buttons.end;
    // The bool passed to pick() becomes ClassNapChoice::start, so true marks the start of the nap
    // and false its end.
    connect(m_start, &QPushButton::clicked, this, [this] { runDetached(this, pick(true)); });
    connect(m_end, &QPushButton::clicked, this, [this] { runDetached(this, pick(false)); });
}

QCoro::Task<> ClassNapSheet::pick(bool start) {
    // The guard lets the coroutine notice that the sheet was destroyed while the picker was open,
    // so it never closes a widget that is gone.
    QPointer<ClassNapSheet> self(this);
    auto picking = TimePicker::pick(this, Clock::now().time());
    const std::optional<QTime> picked = co_await std::move(picking);
    // A cancelled picker yields no time; returning here keeps the sheet open for another try.
    if (!self || !picked) co_return;
    ModalOverlay::closeWith(this, QVariant::fromValue(ClassNapChoice{start, *picked}));
}
