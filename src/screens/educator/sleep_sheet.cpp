/*
 * Builds the child's sleep sheet with the two nap buttons, each click starting record() detached
 * with start true or false. record() copies what it needs, snapshots the nap state with
 * diary_writes::napSeen and asks for a time with TimePicker. It then writes either a start through
 * addCustomEvent, with a description from the picked time, or an end through recordNapEnd, with
 * that snapshot. The pressed button shows busy only while the write runs, and the sheet is handed
 * to the write so a stored entry can close it.
 */
#include "screens/educator/sleep_sheet.h"

#include "screens/educator/child_diary_writes.h"
#include "screens/educator/nap_buttons.h"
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

    const NapButtons buttons = addNapButtons(column, this, u"napStartButton"_s, u"napEndButton"_s);
    m_start = buttons.start;
    m_end = buttons.end;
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
    // The nap as the page showed it at the press: the end closes that start, or follows that diary.
    const diary_writes::NapSeen seen = diary_writes::napSeen(context, childId);

    auto picking = TimePicker::pick(this, Clock::now().time());
    const std::optional<QTime> picked = co_await std::move(picking);
    // A cancelled picker writes nothing and leaves the button idle.
    if (!picked) co_return;
    if (button) button->setBusy(true);
    // May already be null if the sheet closed during the picker; the write still goes ahead and
    // reports on the page.
    const QPointer<QWidget> sheet = self.data();
    if (start) {
        const QString description = diaryEntry::napStartDescription(*picked);
        auto writing = diary_writes::addCustomEvent(context, page, childId, EventType::sleep, u"Ninna"_s,
                                                    description, sheet);
        co_await std::move(writing);
    } else {
        auto writing = diary_writes::recordNapEnd(context, page, childId, *picked, seen, sheet);
        co_await std::move(writing);
    }
    // Guarded because the sheet, and the button with it, may be gone once the write ends.
    if (button) button->setBusy(false);
}
