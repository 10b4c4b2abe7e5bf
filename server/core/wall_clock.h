#pragma once

// The server's own "now" for the rules that depend on the calendar (a lunch's booking deadline, the year
// an invoice number belongs to): the local time unless set. The app's tests set the in-process server to
// their own clock, or to a moment of its own when the app's clock must differ from the server's.

#include <QDateTime>
#include <functional>

namespace server {

QDateTime wallClockNow();

// An empty function goes back to the local time.
void setWallClock(std::function<QDateTime()> clock);

} // namespace server
