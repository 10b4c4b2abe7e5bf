#include "screens/educator/sleep_sheet.h"

#include "screens/educator/child_diary_writes.h"
#include "services/rules/diary_entry_formats.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/date_pickers.h"
#include "widgets/progress_button.h"
#include "widgets/progress_circle.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

ProgressButton* napButton(const QString& text, char32_t icon, const QColor& colour, QWidget* parent) {
    auto* button = new ProgressButton(text, parent);
    button->setIcon(UniversalIcon::toIcon(icon, colour, 32));
    button->setIconSize(QSize(32, 32));
    button->setMinimumHeight(96);
    Style::button(button, ButtonVariant::outlined, {.colour = colour});
    button->progressCircle()->setColor(colour);
    return button;
}

} // namespace

SleepSheet::SleepSheet(const ScreenContext& context, QWidget* page, const QString& childId, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_page(page)
    , m_childId(childId) {
    setObjectName(u"SleepSheet"_s);
    SheetScaffold scaffold(this, u"Ninna 💤"_s, u"Registra Inizio o Fine"_s,
                           {.margins = QMargins(24, 24, 24, 32)});
    QVBoxLayout* column = scaffold.column();
    column->addSpacing(16);

    const QColor colour = EventTypeExtension::color(EventType::sleep);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    m_start = napButton(u"Inizio"_s, MaterialIcons::bedtime, colour, this);
    m_start->setObjectName(u"napStartButton"_s);
    m_end = napButton(u"Fine"_s, MaterialIcons::wb_sunny, colour, this);
    m_end->setObjectName(u"napEndButton"_s);
    row->addWidget(m_start, 1);
    row->addWidget(m_end, 1);
    column->addLayout(row);
    connect(m_start, &QPushButton::clicked, this, [this] { runDetached(this, record(true)); });
    connect(m_end, &QPushButton::clicked, this, [this] { runDetached(this, record(false)); });
}

QCoro::Task<> SleepSheet::record(bool start) {
    // Everything the write needs is copied first: the sheet may close while the picker is open.
    QPointer<SleepSheet> self(this);
    const ScreenContext context = m_context;
    const QPointer<QWidget> page = m_page;
    const QString childId = m_childId;
    QPointer<ProgressButton> button = start ? m_start : m_end;

    auto picking = TimePicker::pick(this, Clock::now().time());
    const std::optional<QTime> picked = co_await std::move(picking);
    if (!picked) co_return;
    if (button) button->setBusy(true);
    const QPointer<QWidget> sheet = self.data();
    if (start) {
        const QString description = diary_entry::napStartDescription(*picked);
        auto writing = diary_writes::addCustomEvent(context, page, childId, EventType::sleep, u"Ninna"_s,
                                                    description, sheet);
        co_await std::move(writing);
    } else {
        auto writing = diary_writes::recordNapEnd(context, page, childId, *picked, sheet);
        co_await std::move(writing);
    }
    if (button) button->setBusy(false);
}
