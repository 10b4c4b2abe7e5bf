#include "screens/educator/class_nap_sheet.h"

#include "models/event_type.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/date_pickers.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QPushButton* napButton(const QString& text, char32_t icon, const QColor& colour, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setIcon(UniversalIcon::toIcon(icon, colour, 32));
    button->setIconSize(QSize(32, 32));
    button->setMinimumHeight(96);
    button->setCursor(Qt::PointingHandCursor);
    Style::button(button, ButtonVariant::outlined, {.colour = colour});
    return button;
}

} // namespace

ClassNapSheet::ClassNapSheet(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"ClassNapSheet"_s);
    SheetScaffold scaffold(this, u"Ninna 💤"_s, u"Registra Inizio o Fine"_s,
                           {.margins = QMargins(24, 24, 24, 32)});
    QVBoxLayout* column = scaffold.column();
    column->addSpacing(16);
    const QColor colour = EventTypeExtension::color(EventType::sleep);
    Style::textColour(scaffold.titleLabel(), colour);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    m_start = napButton(u"Inizio"_s, MaterialIcons::bedtime, colour, this);
    m_start->setObjectName(u"classNapStartButton"_s);
    m_end = napButton(u"Fine"_s, MaterialIcons::wb_sunny, colour, this);
    m_end->setObjectName(u"classNapEndButton"_s);
    row->addWidget(m_start, 1);
    row->addWidget(m_end, 1);
    column->addLayout(row);
    connect(m_start, &QPushButton::clicked, this, [this] { runDetached(this, pick(true)); });
    connect(m_end, &QPushButton::clicked, this, [this] { runDetached(this, pick(false)); });
}

QCoro::Task<> ClassNapSheet::pick(bool start) {
    QPointer<ClassNapSheet> self(this);
    auto picking = TimePicker::pick(this, Clock::now().time());
    const std::optional<QTime> picked = co_await std::move(picking);
    if (!self || !picked) co_return;
    ModalOverlay::closeWith(this, QVariant::fromValue(ClassNapChoice{start, *picked}));
}
