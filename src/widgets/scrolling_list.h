#pragma once

// A page's one list in the page's scrolling column (scrolling_column.h): `margins` around it (room at the
// bottom for a floating button), on a holder named `objectName`; `maxWidth` 0 for a dialog's list, which
// takes the dialog's width.
//
//   return scrollingList(m_list, {16, 16, 16, 96}, u"educatorsList"_s);

#include "widgets/scrolling_column.h"

#include <QMargins>
#include <QString>

class QScrollArea;
class QWidget;

QScrollArea* scrollingList(QWidget* list, const QMargins& margins, const QString& objectName = {},
                           int maxWidth = readableColumnWidth);
