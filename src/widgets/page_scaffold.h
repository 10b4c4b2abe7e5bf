#pragma once

// The frame of a plain page: the page background, the zero-margin column, the bar with its title and the
// back arrow that pops the page, and the page's object name (its class name, which tests look pages up by).
// Built on pageColumn and PageBar; a page writes none of that plumbing itself:
//
//   ChildrenScreen::ChildrenScreen(const ScreenContext& context, QWidget* parent) : QWidget(parent) {
//       PageScaffold scaffold(this, u"Bambini"_s, context);
//       scaffold.setBody(new AsyncBody(context, supabaseChildrenProvider, build, {.empty = …}));
//   }
//
// A page under a collapsing header (the homes, a child's page) passes its header in the options instead of
// getting a bar: the scaffold puts it on top, gives it the back arrow, and scrollingBody() makes the
// body's scroll area (the readable column) that drives it:
//
//   auto* header = new CollapsingHeader(u"Area Responsabile"_s);
//   PageScaffold scaffold(this, QString(), context, {.backArrow = false, .collapsingHeader = header});
//   scaffold.setBody(scaffold.scrollingBody(content));
//
// A body built later (an AsyncBody's views) makes its scroll area with scrollingColumn() and attaches it to
// collapsingHeader(), which takes the new area's position.
// A page with a search over its list names the search field in the options; the scaffold puts the strip
// with TextField::searchBox under the bar, and the page listens to searchField():
//
//   PageScaffold scaffold(this, u"Gestione Bambini"_s, context,
//                         {.searchName = u"childSearchLineEdit"_s, .searchHint = u"Cerca bambino..."_s});
//   connect(scaffold.searchField(), &TextField::textChanged, this, &AdminChildrenScreen::search);
//
// A tab bar over the search goes into the strip with addAboveSearch (TabbedSearch does it for a page of
// tabs). Other strips between the bar and the body (a centred tab bar) go into column() before setBody;
// a footer (the chat composer) after it. The scaffold object itself may go out of scope: the widgets
// belong to the page.

#include "widgets/page_bar.h"

#include <QString>

class CollapsingHeader;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;
class ScreenContext;
class TextField;

class PageScaffold {
public:
    struct Options {
        PageBar::Look look = PageBar::Look::light;
        // Off for the first page of a workspace tab, which has nothing to go back to.
        bool backArrow = true;
        // Takes the bar's place; the page gives up ownership. A non-empty title replaces the header's.
        CollapsingHeader* collapsingHeader = nullptr;
        // With a name, a search strip under the bar: the search field's line edit name and its hint.
        QString searchName;
        QString searchHint;
    };

    PageScaffold(QWidget* page, const QString& title, const ScreenContext& context);
    PageScaffold(QWidget* page, const QString& title, const ScreenContext& context, Options options);

    // Adds `body` under what is already in the column, taking the remaining height.
    void setBody(QWidget* body);
    // `content` in a scroll area keeping the readable column, driving the collapsing header if there is one.
    QScrollArea* scrollingBody(QWidget* content) const;

    // Null under a collapsing header.
    PageBar* bar() const { return m_bar; }
    // Null without one.
    CollapsingHeader* collapsingHeader() const { return m_header; }
    // The arrow that pops the page (in the bar or the header), null without one.
    QToolButton* backButton() const { return m_back; }
    QVBoxLayout* column() const { return m_column; }
    // The search strip's field, null without one.
    TextField* searchField() const { return m_search; }
    // Puts `widget` (a tab bar) in the search strip, above the field.
    void addAboveSearch(QWidget* widget);

private:
    void addSearchStrip(const QString& name, const QString& hint);

    QWidget* m_page;
    QVBoxLayout* m_column;
    PageBar* m_bar = nullptr;
    CollapsingHeader* m_header = nullptr;
    QToolButton* m_back = nullptr;
    QVBoxLayout* m_strip = nullptr;
    TextField* m_search = nullptr;
};
