/*
 * Wraps one list in a named holder with the given margins, then puts that holder in
 * scrollingColumn's scroll area.
 */
#include "widgets/scrolling_list.h"

#include <QScrollArea>
#include <QVBoxLayout>

QScrollArea* scrollingList(QWidget* list, const QMargins& margins, const QString& objectName, int maxWidth) {
    auto* content = new QWidget;
    content->setObjectName(objectName);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    column->addWidget(list);
    return scrollingColumn(content, maxWidth);
}
