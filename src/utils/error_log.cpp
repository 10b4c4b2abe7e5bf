/*
 * Writes an error's text after a prefix to the debug log.
 */
#include "utils/error_log.h"

#include <QDebug>

using namespace Qt::StringLiterals;

void logError(const QString& prefix, const std::exception& error) {
    qDebug().noquote() << prefix + QString::fromUtf8(error.what());
}

// Rethrowing reads an exception_ptr: std::exception and QString give their text, anything else a
// fixed note; null writes nothing.
void logError(const QString& prefix, std::exception_ptr error) {
    if (!error) return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        logError(prefix, e);
    } catch (const QString& text) {
        qDebug().noquote() << prefix + text;
    } catch (...) {
        qDebug().noquote() << prefix + u"(errore sconosciuto)"_s;
    }
}
