#pragma once

// What the boards and archives of every role share as pages.

#include <QString>

class PageScaffold;
class QLabel;
class QVBoxLayout;
class QWidget;
class ScreenContext;

namespace board {

// The back arrow closes the page when there is one beneath it, and otherwise goes to the parent's home.
void backOrParentHome(PageScaffold& scaffold, const ScreenContext& context);

// The centred grey line of a board or archive with nothing to list.
QLabel* emptyText(const QString& text, const QString& objectName);

// The column of cards laid on `list`: the last card clears the floating button.
QVBoxLayout* cardColumn(QWidget* list, const QString& objectName);

} // namespace board
