/*
 * Builds a page from a dark PageBar on top and a body widget below it, stacked in a vertical
 * layout with no margins or spacing, on the theme background set through a style sheet. The body
 * starts as an empty placeholder widget. setBody swaps a new body into the same layout slot, and
 * scrollingBody wraps content so it can serve as such a body.
 */
#include "screens/settings/account_page_frame.h"

#include "theme/app_theme.h"
#include "widgets/page_bar.h"
#include "widgets/scrolling_column.h"

#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AccountPageFrame::AccountPageFrame(const QString& title, QWidget* parent)
    : QWidget(parent) {
    // Without WA_StyledBackground a plain QWidget subclass does not paint the style sheet's
    // background, so the page would show through.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"AccountPageFrame { background: %1; }"_s.arg(AppTheme::css(AppTheme::background)));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    m_bar = new PageBar(title, PageBar::Look::dark, this);
    m_column->addWidget(m_bar);

    m_body = new QWidget(this);
    // Stretch 1 gives the body all the height left under the bar.
    m_column->addWidget(m_body, 1);
}

void AccountPageFrame::setBackAction(std::function<void()> onBack) {
    m_bar->setBackAction(std::move(onBack));
}

void AccountPageFrame::setBody(QWidget* body) {
    QWidget* old = m_body;
    // A null body becomes an empty widget, so m_body is never null and the next replaceWidget
    // always has something to replace.
    m_body = body ? body : new QWidget;
    m_column->replaceWidget(old, m_body);
    m_body->setParent(this);
    m_body->show();
    // The old body may hold the widget that is handling the current event: delete it later.
    old->hide();
    old->deleteLater();
}

QScrollArea* AccountPageFrame::scrollingBody(QWidget* content, const QString& objectName) {
    QScrollArea* scroll = scrollingColumn(content);
    scroll->setObjectName(objectName);
    return scroll;
}
