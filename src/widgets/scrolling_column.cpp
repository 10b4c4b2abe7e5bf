#include "widgets/scrolling_column.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>

using namespace Qt::StringLiterals;

QScrollArea* scrollingColumn(QWidget* content, int maxWidth, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // It takes the keyboard focus (to scroll with the keys), so a screen reader names the stop.
    scroll->setAccessibleName(u"Contenuto della pagina"_s);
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
