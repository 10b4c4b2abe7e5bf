#include "screens/shared/calendar/shared_calendar_screen.h"

#include "router/router.h"
#include "screens/shared/calendar/calendar_exceptions_view.h"
#include "screens/shared/calendar/calendar_page_parts.h"
#include "screens/shared/calendar/weekly_hours_view.h"
#include "services/calendar_providers.h"
#include "services/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/count_tab_bar.h"
#include "widgets/page_bar.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <array>

using namespace Qt::StringLiterals;

SharedCalendarScreen::SharedCalendarScreen(state::ProviderContainer& container, Router& router,
                                           QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(&router) {
    setObjectName(u"SharedCalendarScreen"_s);
    auto* column = pageColumn(this);
    column->addWidget(new PageBar(u"Calendario e Orari"_s, [this] {
        if (m_router) m_router->pop();
    }));

    // Tabs keep their natural width, centred: stretched tabs put the icon at the tab's far edge, away
    // from its centred label.
    auto* tabStrip = new QWidget(this);
    auto* tabRow = new QHBoxLayout(tabStrip);
    tabRow->setContentsMargins(0, 0, 0, 0);
    m_tabs = new CountTabBar(tabStrip);
    m_tabs->setObjectName(u"calendarTabBar"_s);
    m_tabs->setExpanding(false);
    m_tabs->addCountTab(u"Orario Standard"_s);
    m_tabs->addCountTab(u"Eccezioni"_s);
    tabRow->addStretch(1);
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    column->addWidget(tabStrip);
    paintTabIcons();
    connect(m_tabs, &QTabBar::currentChanged, this, &SharedCalendarScreen::paintTabIcons);

    m_stack = new QStackedWidget(this);
    m_hours = new WeeklyHoursView(m_stack);
    m_exceptions = new CalendarExceptionsView(m_stack);
    m_stack->addWidget(m_hours);
    m_stack->addWidget(m_exceptions);
    column->addWidget(m_stack, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_stack, &QStackedWidget::setCurrentIndex);

    m_container.listen(
        currentUserProfileProvider, this, [this](const auto&) { scheduleRebuild(); }, false);
    m_container.listen(
        supabaseSchoolCalendarProvider, this, [this](const auto&) { scheduleRebuild(); }, false);
    rebuild();
}

void SharedCalendarScreen::paintTabIcons() {
    // The icon takes the colour of its label: primary when selected, grey otherwise.
    const std::array<char32_t, 2> icons{MaterialIcons::schedule, MaterialIcons::event_busy};
    for (int index = 0; index < int(icons.size()); ++index) {
        const QColor colour =
            AppTheme::color(index == m_tabs->currentIndex() ? AppTheme::primary : AppTheme::textGrey);
        m_tabs->setTabIcon(index, UniversalIcon::toIcon(icons.at(index), colour, 20));
    }
}

void SharedCalendarScreen::scheduleRebuild() {
    // Several providers may change in one turn (the profile, then the list that follows it): one build.
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        rebuild();
    });
}

void SharedCalendarScreen::rebuild() {
    const auto profile = m_container.read(currentUserProfileProvider);
    const auto* user = profile.valueOrNull();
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
    m_exceptions->render(m_container.read(supabaseSchoolCalendarProvider));
}
