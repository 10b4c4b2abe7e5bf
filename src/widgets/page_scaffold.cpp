#include "widgets/page_scaffold.h"

#include "widgets/screen_context.h"

#include <QVBoxLayout>
#include <QWidget>

PageScaffold::PageScaffold(QWidget* page, const QString& title, const ScreenContext& context)
    : PageScaffold(page, title, context, Options{}) {}

PageScaffold::PageScaffold(QWidget* page, const QString& title, const ScreenContext& context, Options options)
    : m_page(page) {
    // Called from the page's constructor body, where metaObject() already names the page's own class.
    m_page->setObjectName(QString::fromLatin1(m_page->metaObject()->className()));
    m_column = pageColumn(m_page);
    m_bar = new PageBar(title, options.look, m_page);
    if (options.backArrow) m_bar->setBackAction([context] { context.pop(); });
    m_column->addWidget(m_bar);
}

void PageScaffold::setBody(QWidget* body) {
    m_column->addWidget(body, 1);
}
