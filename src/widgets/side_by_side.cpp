/*
 * Lays out two vertical columns in one box layout whose direction follows the widget's width: they
 * stay stacked until a resize reaches the threshold, then run left to right.
 */
#include "widgets/side_by_side.h"

#include <QBoxLayout>
#include <QResizeEvent>

SideBySide::SideBySide(int sideBySideFrom, int spacing, QWidget* parent)
    : QWidget(parent)
    , m_from(sideBySideFrom) {
    m_row = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(spacing);
    QWidget* holder = nullptr;
    m_first = section(holder);
    m_row->addWidget(holder, 0, Qt::AlignTop);
    m_second = section(holder);
    m_row->addWidget(holder, 0, Qt::AlignTop);
}

QVBoxLayout* SideBySide::section(QWidget*& holder) {
    holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    // Each column's spacing copies the row's, so gaps inside a section match the gap between the
    // sections.
    column->setSpacing(m_row->spacing());
    return column;
}

bool SideBySide::isSideBySide() const {
    return m_row->direction() == QBoxLayout::LeftToRight;
}

void SideBySide::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const auto direction =
        event->size().width() >= m_from ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Direction and stretch change only when the side flips; with a threshold of 900, widths 899
    // and 900 fall on opposite sides.
    if (direction == m_row->direction()) return;
    m_row->setDirection(direction);
    // Equal halves side by side; stacked, each section only as tall as it needs.
    const int stretch = direction == QBoxLayout::LeftToRight ? 1 : 0;
    m_row->setStretch(0, stretch);
    m_row->setStretch(1, stretch);
}
