/*
 * Page with two tabs, standard hours and exceptions, over a stack of the two views. The tab bar's
 * currentChanged both repaints the tab icons and switches the stack, so tab i shows page i. A
 * listener on the school calendar provider invalidates the weekly schedule provider whenever the
 * exceptions leave the loading state.
 */
#include "screens/shared/calendar/shared_calendar_screen.h"

#include "screens/shared/calendar/calendar_exceptions_view.h"
#include "screens/shared/calendar/calendar_page_parts.h"
#include "screens/shared/calendar/weekly_hours_view.h"
#include "services/providers/calendar_providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/count_tab_bar.h"
#include "widgets/page_scaffold.h"
#include "widgets/screen_context.h"
#include "widgets/universal_icon.h"

#include <QStackedWidget>
#include <QVBoxLayout>
#include <array>

using namespace Qt::StringLiterals;

SharedCalendarScreen::SharedCalendarScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent) {
    PageScaffold scaffold(this, u"Calendario e Orari"_s, context);

    m_tabs =
        centredTabs(scaffold.column(), {u"Orario Standard"_s, u"Eccezioni"_s}, u"calendarTabBar"_s, this);
    // Called once before the connection so the first tab's icons are already coloured.
    paintTabIcons();
    connect(m_tabs, &QTabBar::currentChanged, this, &SharedCalendarScreen::paintTabIcons);

    auto* stack = new QStackedWidget(this);
    m_hours = new WeeklyHoursView(context, stack);
    m_exceptions = new CalendarExceptionsView(context, stack);
    // The pages are added in tab order, since the tab index is used directly as the stack index.
    stack->addWidget(m_hours);
    stack->addWidget(m_exceptions);
    scaffold.setBody(stack);
    connect(m_tabs, &QTabBar::currentChanged, stack, &QStackedWidget::setCurrentIndex);

    state::ProviderContainer* container = &context.container();
    container->listen(
        supabaseSchoolCalendarProvider, this,
        [container](const auto& exceptions) {
            // Both data and error states trigger the invalidation, so the weekly schedule is read
            // again whenever the exceptions settle.
            if (!exceptions.isLoading()) container->invalidate(schoolWeeklyScheduleProvider);
        },
        false);
}

void SharedCalendarScreen::paintTabIcons() {
    // The icon takes the colour of its label: primary when selected, grey otherwise.
    const std::array<char32_t, 2> icons{MaterialIcons::schedule, MaterialIcons::event_busy};
    // Each position in icons matches the tab at the same index.
    for (int index = 0; index < int(icons.size()); ++index) {
        const QColor colour =
            AppTheme::color(index == m_tabs->currentIndex() ? AppTheme::primary : AppTheme::textGrey);
        m_tabs->setTabIcon(index, UniversalIcon::toIcon(icons.at(index), colour, 20));
    }
}
