/*
 * Gives the current time from the system clock, or from a moment fixed in a function-local static.
 */
#include "utils/clock.h"

std::optional<QDateTime>& Clock::fixed() {
    static std::optional<QDateTime> moment;
    return moment;
}

QDateTime Clock::now() {
    return fixed() ? *fixed() : QDateTime::currentDateTime();
}

QDate Clock::today() {
    return now().date();
}

void Clock::setNow(const QDateTime& moment) {
    fixed() = moment;
}

void Clock::advance(qint64 msecs) {
    // On a running clock, advance also freezes it, at system time plus msecs.
    fixed() = now().addMSecs(msecs);
}

void Clock::reset() {
    fixed().reset();
}

bool Clock::isFixed() {
    return fixed().has_value();
}
