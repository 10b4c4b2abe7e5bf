#pragma once

// A page of tabs under one search (the families, the fees): the scaffold's search strip with a tab bar
// above its field, and an AsyncBody whose view holds one page per tab (a SearchTabs, made once and
// kept through reloads). The bar switches the view's pages, the field filters them, and a view made
// later (the first data, or data after an error) starts on the tab and with the query on screen. The page
// keeps only its rows and its tabs' names:
//
//   PageScaffold scaffold(this, u"Gestione Genitori"_s, context,
//                         {.searchName = u"familySearchLineEdit"_s, .searchHint = u"Cerca per nome..."_s});
//   m_tabbed = TabbedSearch(scaffold, u"familyTabBar"_s, {u"Famiglie"_s, u"Non associati"_s,
//   u"Duplicati"_s}); m_tabbed.setBody(scaffold, new AsyncBody(context, watchAll(…),
//       [this](const QList<AppUser>& accounts, const QList<ChildProfile>& children, QWidget* shown) {
//           auto* tabs = qobject_cast<FamilyTabs*>(shown);
//           if (!tabs) tabs = m_tabbed.adopt(new FamilyTabs(actions()));
//           tabs->setLists(accounts, children);
//           return tabs;
//       }, {}, this));

#include <QStackedWidget>
#include <QStringList>

class AsyncBody;
class CountTabBar;
class PageScaffold;
class TextField;

// A tabbed page's view: one page per tab, all filtered by one query.
class SearchTabs : public QStackedWidget {
    Q_OBJECT

public:
    using QStackedWidget::QStackedWidget;

    // The query as typed: each view trims and compares it as its rows need.
    virtual void setSearch(const QString& typed) = 0;
};

class TabbedSearch {
public:
    TabbedSearch() = default;
    // `scaffold` was made with a search strip; the tab bar, named `tabBarName`, goes above its field.
    TabbedSearch(PageScaffold& scaffold, const QString& tabBarName, const QStringList& tabs);

    // The page's body (after the strip); its view, once data is shown, is a SearchTabs.
    void setBody(PageScaffold& scaffold, AsyncBody* body);
    // A view made by the body's build: put on the current tab, with the current query.
    template <typename View> View* adopt(View* view) const {
        start(view);
        return view;
    }

    CountTabBar* tabBar() const { return m_tabs; }
    TextField* searchField() const { return m_search; }
    AsyncBody* body() const { return m_body; }
    // Null while the body shows no data (loading, an error).
    SearchTabs* view() const;

private:
    void start(SearchTabs* view) const;

    CountTabBar* m_tabs = nullptr;
    TextField* m_search = nullptr;
    AsyncBody* m_body = nullptr;
};
