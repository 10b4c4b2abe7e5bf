/*
 * Builds a page's frame in a fixed order: object name, background column, then either the given
 * collapsing header or a new PageBar, each with an optional back arrow, then an optional search
 * strip. The body and any other strips are added to the column later, in the order the page calls.
 * Both back arrows pass through unsaved_input::leaveAfterAsking before popping the context. The
 * scaffold keeps only pointers into widgets the page owns, so it may go out of scope.
 */
#include "widgets/page_scaffold.h"

#include "theme/material_icons.h"
#include "widgets/collapsing_header.h"
#include "widgets/desktop_input.h"
#include "widgets/screen_context.h"
#include "widgets/scrolling_column.h"
#include "widgets/text_field.h"
#include "widgets/unsaved_input.h"

#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

PageScaffold::PageScaffold(QWidget* page, const QString& title, const ScreenContext& context)
    : PageScaffold(page, title, context, Options{}) {}

PageScaffold::PageScaffold(QWidget* page, const QString& title, const ScreenContext& context, Options options)
    : m_page(page) {
    // Called from the page's constructor body, where metaObject() already names the page's own class.
    m_page->setObjectName(QString::fromLatin1(m_page->metaObject()->className()));
    // The object name must be set first: pageColumn's style sheet selects the page by it.
    m_column = pageColumn(m_page);
    if (options.collapsingHeader) {
        m_header = options.collapsingHeader;
        m_header->setParent(m_page);
        // An empty title keeps the header's own.
        if (!title.isEmpty()) m_header->setTitle(title);
        if (options.backArrow) {
            m_back = headerActionButton(MaterialIcons::arrow_back, u"Indietro"_s, m_header);
            m_back->setObjectName(u"backButton"_s);
            desktop_input::markBackArrow(m_back);
            // The page and a copy of the context are captured, not `this`, because the scaffold
            // may be gone when the arrow is clicked.
            QObject::connect(m_back, &QToolButton::clicked, m_page, [page = m_page, context] {
                unsaved_input::leaveAfterAsking(page, [context] { context.pop(); });
            });
            m_header->setLeading(m_back);
        }
        m_column->addWidget(m_header);
    } else {
        m_bar = new PageBar(title, options.look, m_page);
        if (options.backArrow) {
            m_bar->setBackAction([page = m_page, context] {
                unsaved_input::leaveAfterAsking(page, [context] { context.pop(); });
            });
            m_back = m_bar->backButton();
        }
        m_column->addWidget(m_bar);
    }
    if (!options.searchName.isEmpty()) addSearchStrip(options.searchName, options.searchHint);
}

void PageScaffold::addSearchStrip(const QString& name, const QString& hint) {
    auto* strip = new QWidget(m_page);
    strip->setObjectName(u"searchStrip"_s);
    m_strip = new QVBoxLayout(strip);
    m_strip->setContentsMargins(20, 12, 20, 4);
    m_strip->setSpacing(8);
    m_search = TextField::searchBox(name, hint, strip);
    m_strip->addWidget(m_search);
    m_column->addWidget(strip);
}

void PageScaffold::addAboveSearch(QWidget* widget) {
    // Only valid after a search strip was made, i.e. with a searchName in the options.
    Q_ASSERT(m_strip);
    // Under a tab bar the strip sits closer to the page bar.
    m_strip->setContentsMargins(20, 8, 20, 4);
    // Inserting at the field's index puts the widget directly above it.
    m_strip->insertWidget(m_strip->indexOf(m_search), widget);
    // Made after the field: the keyboard still reaches them in the order they are drawn.
    QWidget::setTabOrder(widget, m_search->lineEdit());
}

void PageScaffold::setBody(QWidget* body) {
    // Stretch 1 gives the body all height left over by the bar and strips.
    m_column->addWidget(body, 1);
}

QScrollArea* PageScaffold::scrollingBody(QWidget* content) const {
    QScrollArea* area = scrollingColumn(content, readableColumnWidth, m_page);
    // The header follows this area's scrolling to collapse; without a header the area is returned
    // as is.
    if (m_header) m_header->attach(area);
    return area;
}
