#pragma once

// The process's local time zone set to another for as long as this lives, and given back after:
// a zone away from UTC (and with a clock change) shows times stored or shown unconverted.

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace testsupport {

class TimeZoneScope {
public:
    explicit TimeZoneScope(const QByteArray& zone)
        : m_previous(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneScope() {
        if (m_previous.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_previous);
        tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    QByteArray m_previous;
};

} // namespace testsupport
