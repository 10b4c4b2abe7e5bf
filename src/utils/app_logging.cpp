/*
 * Turns off every category's debug messages, unless QT_LOGGING_RULES is set and decides instead.
 */
#include "utils/app_logging.h"

#include <QLoggingCategory>

namespace app_logging {

void quietDebugOutput() {
    if (!qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) return;
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
}

} // namespace app_logging
