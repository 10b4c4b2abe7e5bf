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
// Strips that sit between the bar and the body (tabs) go into column() before setBody; a footer (the chat
// composer) after it. The scaffold object itself may go out of scope: the widgets belong to the page.

#include "widgets/page_bar.h"

#include <QString>

class CollapsingHeader;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;
class ScreenContext;

class PageScaffold {
public:
    struct Options {
        PageBar::Look look = PageBar::Look::light;
        // Off for the first page of a workspace tab, which has nothing to go back to.
        bool backArrow = true;
        // Takes the bar's place; the page gives up ownership. A non-empty title replaces the header's.
        CollapsingHeader* collapsingHeader = nullptr;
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

private:
    QWidget* m_page;
    QVBoxLayout* m_column;
    PageBar* m_bar = nullptr;
    CollapsingHeader* m_header = nullptr;
    QToolButton* m_back = nullptr;
};
