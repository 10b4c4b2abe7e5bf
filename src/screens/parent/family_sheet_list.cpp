/*
 * Builds the body under a family sheet's heading. The rows and an optional centred footer go into
 * a column with the given object name, wrapped in a scrolling column. The async body gets its
 * error card and waiting options. A helper tells whether a named widget is visible in the body's
 * current view.
 */
#include "screens/parent/family_sheet_list.h"

#include "widgets/box_layouts.h"
#include "widgets/scrolling_column.h"

#include <QScrollArea>
#include <QVBoxLayout>

QWidget* familySheetList(const QString& objectName, QWidget* rows, QWidget* footer) {
    auto* list = new QWidget;
    list->setObjectName(objectName);
    auto* layout = columnLayout(list, 0, {0, 8, 0, 8});
    layout->addWidget(rows);
    // The stretch under the rows keeps a short list at the top of the column.
    if (footer) layout->addWidget(footer, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return scrollingColumn(list, 0);
}

AsyncBodyOptions familySheetBodyOptions(const QString& message) {
    // The school's lists are empty until the profile is read: that empty list is no answer yet.
    return {.error = AsyncBody::errorCard(message), .waitForProfile = true, .settledFirst = true};
}

bool familySheetShows(const AsyncBody* body, const QString& objectName) {
    const QWidget* view = body ? body->view() : nullptr;
    const QWidget* found = view ? view->findChild<QWidget*>(objectName) : nullptr;
    // False while there is no body or view yet, or the named widget is absent.
    return found && !found->isHidden();
}
