/*
 * Returns the clock set by setWallClock, held in a function-local static, or the local current
 * time when none is set.
 */
#include "core/wall_clock.h"

namespace server {

namespace {

std::function<QDateTime()>& clockSource() {
    static std::function<QDateTime()> source;
    return source;
}

} // namespace

QDateTime wallClockNow() {
    const auto& source = clockSource();
    return source ? source() : QDateTime::currentDateTime();
}

void setWallClock(std::function<QDateTime()> clock) {
    clockSource() = std::move(clock);
}

} // namespace server
