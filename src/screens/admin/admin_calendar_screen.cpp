/*
 * Builds the administrator's calendar page as two tabs over a stacked widget: the exceptions list
 * with a floating add button, and the default weekly schedule. The tab bar's current index drives
 * both the icon colours and the visible page, so pages must be added to the stack in tab order.
 * Each card's edit and delete buttons, like the add button, start a detached coroutine. openSheet
 * shows the exception sheet and reloads the list once it reports a write; deleteRun asks first,
 * then deletes the run's events one by one.
 */
#include "screens/admin/admin_calendar_screen.h"

#include "screens/admin/calendar_exception_sheet.h"
#include "screens/admin/default_schedule_tab.h"
#include "screens/shared/calendar/calendar_event_card.h"
#include "screens/shared/calendar/calendar_exceptions_view.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/calendar_providers.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/count_tab_bar.h"
#include "widgets/error_handler.h"
#include "widgets/floating_action_button.h"
#include "widgets/page_scaffold.h"
#include "widgets/premium_card.h"
#include "widgets/snackbar.h"
#include "widgets/universal_icon.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <array>

using namespace Qt::StringLiterals;

AdminCalendarScreen::AdminCalendarScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, u"Calendario e Orari"_s, context);

    m_tabs = centredTabs(scaffold.column(), {u"Eccezioni e Chiusure"_s, u"Orario Standard"_s},
                         u"calendarTabBar"_s, this);
    // Painted once before connecting, so the current tab's icon is highlighted from the start.
    paintTabIcons();
    connect(m_tabs, &QTabBar::currentChanged, this, &AdminCalendarScreen::paintTabIcons);

    auto* stack = new QStackedWidget(this);
    auto* exceptionsPage = new QWidget(stack);
    auto* exceptionsColumn = new QVBoxLayout(exceptionsPage);
    exceptionsColumn->setContentsMargins(0, 0, 0, 0);
    // The card callbacks can fire after the screen is gone; the guarded pointer turns such a press
    // into nothing.
    const QPointer<AdminCalendarScreen> self(this);
    // Each card captures its run by value, so edit and delete act on the run the card was built
    // from.
    CalendarExceptionsView::ListLook look{
        .infoStrip = false, .card = [self](const calendarView::CalendarRun& run, QWidget* parent) {
            return calendarView::buildEditableEventCard(
                run.entry,
                {.edit =
                     [self, run] {
                         if (self) runDetached(self.data(), self->openSheet(run));
                     },
                 .remove =
                     [self, run] {
                         if (self) runDetached(self.data(), self->deleteRun(run));
                     }},
                parent);
        }};
    m_exceptions = new CalendarExceptionsView(context, std::move(look), exceptionsPage);
    exceptionsColumn->addWidget(m_exceptions);
    m_add = new FloatingActionButton(MaterialIcons::add, u"Aggiungi Eccezione"_s, exceptionsPage);
    m_add->setObjectName(u"addExceptionButton"_s);
    // An empty optional asks the sheet for a new exception rather than an edit.
    connect(m_add, &QPushButton::clicked, this, [this] { runDetached(this, openSheet(std::nullopt)); });
    // Offered once the list is shown, empty or not; not while it loads or after a failure.
    const auto showAdd = [this] {
        m_add->setVisible(m_exceptions->state() == AsyncBody::State::data ||
                          m_exceptions->state() == AsyncBody::State::empty);
        // Keeps the floating button stacked above its sibling list after each state change.
        m_add->raise();
    };
    connect(m_exceptions, &AsyncBody::stateChanged, this, showAdd);
    // Run once directly, so visibility matches the list's state before any stateChanged arrives.
    showAdd();

    m_schedule = new DefaultScheduleTab(context, stack);
    stack->addWidget(exceptionsPage);
    stack->addWidget(m_schedule);
    scaffold.setBody(stack);
    connect(m_tabs, &QTabBar::currentChanged, stack, &QStackedWidget::setCurrentIndex);
}

// Colours the current tab's icon primary and the other grey at 20 px; indices 0 and 1 match the
// two tabs made in the constructor.
void AdminCalendarScreen::paintTabIcons() {
    const std::array<char32_t, 2> icons{MaterialIcons::event_busy, MaterialIcons::schedule};
    for (int index = 0; index < int(icons.size()); ++index) {
        const QColor colour =
            AppTheme::color(index == m_tabs->currentIndex() ? AppTheme::primary : AppTheme::textGrey);
        m_tabs->setTabIcon(index, UniversalIcon::toIcon(icons.at(index), colour, 20));
    }
}

QCoro::Task<> AdminCalendarScreen::openSheet(std::optional<calendarView::CalendarRun> run) {
    // Guarded, so a write reported after the list is destroyed reloads nothing.
    const QPointer<CalendarExceptionsView> list = m_exceptions;
    std::function<void()> written = [list] {
        if (list) list->reload();
    };
    auto sheet = ::openSheet<CalendarExceptionSheet>(this, m_context, static_cast<QWidget*>(this),
                                                     std::move(run), std::move(written));
    co_await std::move(sheet);
}

QCoro::Task<> AdminCalendarScreen::deleteRun(calendarView::CalendarRun run) {
    QPointer<AdminCalendarScreen> self(this);
    auto asking =
        AppUI::showConfirmDialog(this, {.title = u"Elimina Eccezione"_s,
                                        .text = u"Sei sicuro di voler eliminare questa eccezione?"_s,
                                        .confirmLabel = u"Elimina"_s});
    const bool confirmed = co_await std::move(asking);
    // Declining, or the screen being destroyed during the dialog, ends here with nothing deleted.
    if (!self || !confirmed) co_return;
    // Copied out before the deletions, so the loop and its error path never touch members of a
    // destroyed screen.
    const ScreenContext context = m_context;
    const QPointer<CalendarExceptionsView> list = m_exceptions;
    bool removedAny = false;
    try {
        const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
        // One call per row, in order: for a run of three days, a failure on the second leaves the
        // first deleted and the third in place.
        for (const SchoolCalendarEvent& member : run.members) {
            co_await service.deleteCalendarEvent(member.id);
            removedAny = true;
        }
    } catch (const std::exception& error) {
        // The days already removed are gone: the list shows what is left.
        if (removedAny && list) list->reload();
        if (self) ErrorHandler::showError(self, error);
        co_return;
    }
    // With the screen gone its list cannot be reloaded, so the calendar provider is invalidated
    // directly.
    if (!self) {
        context.container().invalidate(supabaseSchoolCalendarProvider);
        co_return;
    }
    // Reached only when every row was deleted and the screen still exists.
    m_exceptions->reload();
    Snackbar::show(this, u"Eccezione eliminata."_s);
}
