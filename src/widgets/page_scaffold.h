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
// Strips that sit between the bar and the body (tabs) go into column() before setBody; a footer (the chat
// composer) after it. The scaffold object itself may go out of scope: the widgets belong to the page.

#include "widgets/page_bar.h"

#include <QString>

class QVBoxLayout;
class QWidget;
class ScreenContext;

class PageScaffold {
public:
    struct Options {
        PageBar::Look look = PageBar::Look::light;
        // Off for the first page of a workspace tab, which has nothing to go back to.
        bool backArrow = true;
    };

    PageScaffold(QWidget* page, const QString& title, const ScreenContext& context);
    PageScaffold(QWidget* page, const QString& title, const ScreenContext& context, Options options);

    // Adds `body` under what is already in the column, taking the remaining height.
    void setBody(QWidget* body);

    PageBar* bar() const { return m_bar; }
    QVBoxLayout* column() const { return m_column; }

private:
    QWidget* m_page;
    QVBoxLayout* m_column;
    PageBar* m_bar;
};
