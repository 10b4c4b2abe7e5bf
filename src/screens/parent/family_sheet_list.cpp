#include "screens/parent/family_sheet_list.h"

#include "widgets/scrolling_column.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

void addFamilySheetList(QVBoxLayout* column, QWidget* sheet, const QString& objectName, QWidget* rows,
                        QLabel* empty) {
    auto* list = new QWidget;
    list->setObjectName(objectName);
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);
    layout->addWidget(rows);
    empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(empty);
    layout->addStretch(1);
    column->addWidget(scrollingColumn(list, 0, sheet), 1);
}
