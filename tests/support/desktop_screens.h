#pragma once

// The room a workspace page has in a maximised window on a desktop screen: the desktop's panel and the
// window's title bar take about 68 px of the screen's height, the shell's bottom bar and the logo standing
// above it the rest. A layout test resizes its desk's window to this.

#include "screens/shared/shell/main_shell.h"

#include <QSize>

namespace testsupport {

inline QSize pageRoomOn(QSize screen) {
    constexpr int panelAndTitleBar = 68;
    return {screen.width(), screen.height() - panelAndTitleBar - MainShell::barHeight - MainShell::logoRise};
}

} // namespace testsupport
