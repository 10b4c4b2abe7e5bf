#pragma once

// The one source of "now" for everything that compares with the current time (deadlines, the chat
// window, birthdays, today's diary). Tests fix it; otherwise it is the system clock.

#include <QDate>
#include <QDateTime>
#include <optional>

class Clock {
public:
    Clock() = delete;

    static QDateTime now();
    static QDate today();

    // Test hooks: freeze the clock at a moment, move it, or return to the system clock.
    static void setNow(const QDateTime& moment);
    static void advance(qint64 msecs);
    static void reset();
    static bool isFixed();

private:
    static std::optional<QDateTime>& fixed();
};
