#pragma once

// What the app writes to the terminal: warnings and the plain notes at info level, not the debug lines
// (QT_LOGGING_RULES, when set, decides instead).

namespace app_logging {

void quietDebugOutput();

} // namespace app_logging
