/*
 * Keeps a chat list anchored to its bottom. On each scroll, followScroll records whether the user
 * is at the end and emits nearTop near the top. rowsInserted notes the distance from the end
 * before rows go in at the top. After each layout, updateGeometries sizes a top margin that pushes
 * a short list down, then either jumps to the end or restores that distance. m_anchoring stops the
 * scroll changes made there from being read as the user's.
 */
#include "screens/shared/chat/chat_message_list.h"

#include "theme/surface_style.h"

#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {
// How close to the end counts as being at the bottom.
constexpr int bottomSlack = 4;
// Room between the newest bubble and the composer.
constexpr int bottomPadding = 8;
} // namespace

ChatMessageList::ChatMessageList(QWidget* parent)
    : QListView(parent) {
    setObjectName(u"chatMessageList"_s);
    setAccessibleName(u"Messaggi"_s);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setUniformItemSizes(false);
    // Bubble heights depend on the width, so a new width lays the rows out again.
    setResizeMode(QListView::Adjust);
    setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
    Style::surface(this, {});
    setViewportMargins(0, 0, 0, bottomPadding);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ChatMessageList::followScroll);
}

void ChatMessageList::followScroll(int value) {
    if (m_anchoring) return;
    // Within 4 pixels of the maximum still counts as the bottom.
    m_followBottom = value >= verticalScrollBar()->maximum() - bottomSlack;
    // A list that fits without scrolling never asks; otherwise any position within one viewport
    // height of the top does.
    if (verticalScrollBar()->maximum() > 0 && value <= viewport()->height()) Q_EMIT nearTop();
}

void ChatMessageList::rowsInserted(const QModelIndex& parent, int start, int end) {
    // Only rows put in at the top, with existing rows still below them, are treated as an older
    // page; appends at the end follow m_followBottom instead.
    if (start == 0 && model() && end + 1 < model()->rowCount(parent)) {
        m_maximumBefore = verticalScrollBar()->maximum();
        m_keepFromBottom = m_maximumBefore - verticalScrollBar()->value();
    }
    QListView::rowsInserted(parent, start, end);
}

void ChatMessageList::updateGeometries() {
    QListView::updateGeometries();
    if (m_anchoring) return;
    m_anchoring = true;
    const int available = contentsRect().height() - bottomPadding;
    // Example: a 600-pixel area leaves 592 after the bottom padding; 400 pixels of rows give a
    // 192-pixel gap, and the gap is 0 once the rows fill the view.
    const int gap = std::max(0, available - contentsSize().height());
    if (gap != viewportMargins().top()) setViewportMargins(0, gap, 0, bottomPadding);
    if (m_followBottom) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    } else if (m_keepFromBottom >= 0 && verticalScrollBar()->maximum() != m_maximumBefore) {
        // Once the rows above are laid out.
        verticalScrollBar()->setValue(verticalScrollBar()->maximum() - m_keepFromBottom);
        // Used once, then cleared; the maximum check waits for the layout in which the new rows
        // have changed the scroll range.
        m_keepFromBottom = -1;
    }
    m_anchoring = false;
}
