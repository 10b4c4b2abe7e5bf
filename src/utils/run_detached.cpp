/*
 * Supports detached coroutines: it names the context they ran for and logs any exception that
 * escaped them.
 */
#include "utils/run_detached.h"

#include "utils/error_log.h"

namespace detail {

QString contextName(const QObject* context) {
    if (!context) return QStringLiteral("?");
    const QString name = context->objectName();
    // An object without a name falls back to its class name, for example "QPushButton".
    return name.isEmpty() ? QString::fromLatin1(context->metaObject()->className()) : name;
}

void logEscapedException(const QString& contextName, std::exception_ptr error) {
    logError(QStringLiteral("Errore non gestito in %1: ").arg(contextName), error);
}

} // namespace detail
