#include "widgets/scrolling_column.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>

QScrollArea* scrollingColumn(QWidget* content, int maxWidth, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (maxWidth <= 0) {
        scroll->setWidget(content);
        return scroll;
    }
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(0);
    content->setMaximumWidth(maxWidth);
    row->addWidget(content, 1);
    row->addStretch(0);
    scroll->setWidget(holder);
    return scroll;
}
