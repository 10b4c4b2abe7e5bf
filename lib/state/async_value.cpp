/*
 * Turns a stored exception into text: empty for none, what() for std::exception, a fixed text
 * otherwise.
 */
#include "state/async_value.h"

namespace state {

QString describeException(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace state
