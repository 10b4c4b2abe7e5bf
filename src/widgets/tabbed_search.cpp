/*
 * Links the scaffold's search field and a new tab bar to whatever SearchTabs view the body shows.
 * Each change looks the view up afresh, because the body may show no view or a new one after a
 * reload.
 */
#include "widgets/tabbed_search.h"

#include "widgets/async_body.h"
#include "widgets/count_tab_bar.h"
#include "widgets/page_scaffold.h"
#include "widgets/text_field.h"

TabbedSearch::TabbedSearch(PageScaffold& scaffold, const QString& tabBarName, const QStringList& tabs)
    : m_search(scaffold.searchField()) {
    Q_ASSERT(m_search);
    m_tabs = new CountTabBar;
    m_tabs->setObjectName(tabBarName);
    for (const QString& tab : tabs)
        m_tabs->addCountTab(tab);
    scaffold.addAboveSearch(m_tabs);
}

void TabbedSearch::setBody(PageScaffold& scaffold, AsyncBody* body) {
    // Set before connecting, because the lambdas below capture a copy of this object and need the
    // body in it.
    m_body = body;
    // The copy holds only pointers, so it keeps working if the page's TabbedSearch is later
    // reassigned. Using the body as context ends the connection with the body.
    QObject::connect(m_tabs, &QTabBar::currentChanged, body, [tabbed = *this](int index) {
        if (SearchTabs* view = tabbed.view()) view->setCurrentIndex(index);
    });
    QObject::connect(m_search, &TextField::textChanged, body, [tabbed = *this](const QString& typed) {
        if (SearchTabs* view = tabbed.view()) view->setSearch(typed);
    });
    scaffold.setBody(body);
}

SearchTabs* TabbedSearch::view() const {
    return m_body ? qobject_cast<SearchTabs*>(m_body->view()) : nullptr;
}

void TabbedSearch::start(SearchTabs* view) const {
    // Index and query are read from the widgets on screen, so a view rebuilt after an error
    // resumes where the person was.
    view->setCurrentIndex(m_tabs->currentIndex());
    view->setSearch(m_search->text());
}
