#pragma once

// Where the main window opens: where the person left it last time (size, place, maximised), or the
// first time a comfortable desktop size centred on the screen. Kept in the preferences.

#include <QRect>
#include <QSize>

class QWidget;

namespace WindowPlacement {

// The smallest main window every page stays usable in.
QSize minimumSize();

// The first-run size on a screen with this available area: roomy, yet never beyond it.
QSize defaultSize(const QRect& available);

// Gives the top-level `window` its remembered geometry, or the default one centred; call before show().
// A remembered size below the window's minimum size is not restored: the default takes its place.
void restore(QWidget& window);
// Stores the window's geometry now.
void remember(const QWidget& window);
// Stores it each time the window is closed.
void rememberOnClose(QWidget& window);

} // namespace WindowPlacement
