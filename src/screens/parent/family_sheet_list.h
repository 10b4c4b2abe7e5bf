#pragma once

// The body under a family sheet's heading: loading, an error card with its retry, or the sheet's rows in a
// scrolling column. A read that is still running or that failed never passes for a list with nothing in it.

#include "widgets/async_body.h"

#include <QString>

class QWidget;

// `rows` (the sheet's plain SearchableList, whose empty view is the sheet's line) in the scrolling column
// named `objectName`, for the body's build to return; `footer`, when given, centred under the rows.
QWidget* familySheetList(const QString& objectName, QWidget* rows, QWidget* footer = nullptr);

// The body's options: its error card says `message` and offers the retry; progress until the profile and
// the first settled list are read.
AsyncBodyOptions familySheetBodyOptions(const QString& message);

// Whether the view `body` shows holds a visible widget named `objectName` (the sheet's empty line).
bool familySheetShows(const AsyncBody* body, const QString& objectName);
