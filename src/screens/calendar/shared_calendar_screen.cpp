/*
 * Shows the school's standard weekly hours and its calendar exceptions under two tabs, with the
 * tab bar driving a stacked widget directly. The constructor builds both views, listens to the
 * profile and school-calendar providers, then draws once. Later changes from either provider go
 * through scheduleRebuild, which merges the changes of one event-loop turn into a single rebuild.
 * Each rebuild reads both providers again: the hours view loads for the user's school or shows
 * that it waits for a profile, and the exceptions view renders the calendar value as it currently
 * stands.
 */
#include "screens/calendar/shared_calendar_screen.h"

#include "router/router.h"
#include "screens/calendar/calendar_exceptions_view.h"
#include "screens/calendar/calendar_page_parts.h"
#include "screens/calendar/weekly_hours_view.h"
#include "services/calendar_providers.h"
#include "services/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/count_tab_bar.h"
#include "widgets/page_bar.h"
#include "widgets/universal_icon.h"

#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SharedCalendarScreen::SharedCalendarScreen(state::ProviderContainer& container, Router& router,
                                           QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(&router) {
    setObjectName(u"SharedCalendarScreen"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"SharedCalendarScreen { background: %1; }"_s.arg(AppTheme::css(AppTheme::background)));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The back arrow pops the route only while m_router is set.
    column->addWidget(new PageBar(u"Calendario e Orari"_s, [this] {
        if (m_router) m_router->pop();
    }));

    m_tabs = new CountTabBar(this);
    m_tabs->setObjectName(u"calendarTabBar"_s);
    m_tabs->setExpanding(true);
    const QColor iconColour = AppTheme::color(AppTheme::primary);
    m_tabs->addCountTab(u"Orario Standard"_s);
    m_tabs->setTabIcon(0, UniversalIcon::toIcon(MaterialIcons::schedule, iconColour, 20));
    m_tabs->addCountTab(u"Eccezioni"_s);
    m_tabs->setTabIcon(1, UniversalIcon::toIcon(MaterialIcons::event_busy, iconColour, 20));
    column->addWidget(m_tabs);

    m_stack = new QStackedWidget(this);
    m_hours = new WeeklyHoursView(m_stack);
    m_exceptions = new CalendarExceptionsView(m_stack);
    // The stack's order must match the order the tabs were added, because the tab index from
    // currentChanged goes unchanged to setCurrentIndex: 0 is the hours, 1 the exceptions.
    m_stack->addWidget(m_hours);
    m_stack->addWidget(m_exceptions);
    column->addWidget(m_stack, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_stack, &QStackedWidget::setCurrentIndex);

    // The listeners only schedule a rebuild; the direct rebuild() call below draws the first
    // state.
    m_container.listen(
        currentUserProfileProvider, this, [this](const auto&) { scheduleRebuild(); }, false);
    m_container.listen(
        supabaseSchoolCalendarProvider, this, [this](const auto&) { scheduleRebuild(); }, false);
    rebuild();
}

void SharedCalendarScreen::scheduleRebuild() {
    // Several providers may change in one turn (the profile, then the list that follows it): one build.
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    // A zero-delay single shot runs once the current events are handled, and the `this` context
    // drops it if the screen is destroyed first. The flag is cleared before rebuilding, so a
    // change made during the rebuild can schedule another one.
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        rebuild();
    });
}

void SharedCalendarScreen::rebuild() {
    const auto profile = m_container.read(currentUserProfileProvider);
    const auto* user = profile.valueOrNull();
    // The screen waits both when the profile has no value yet and when the value it holds is an
    // empty profile.
    if (!user || !*user) {
        m_hours->showWaitingForProfile();
    } else {
        try {
            auto task = m_hours->load(m_container.read(supabaseDataServiceProvider), (*user)->schoolId);
            Q_UNUSED(task)
        } catch (const std::exception&) {
            // No backend client yet: nothing to read until one is set.
            m_hours->showWaitingForProfile();
        }
    }
    // The exceptions render on every rebuild, whatever the profile state, from the calendar
    // provider's current value.
    m_exceptions->render(m_container.read(supabaseSchoolCalendarProvider));
}
