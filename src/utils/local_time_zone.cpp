#include "utils/local_time_zone.h"

#include <QtGlobal>

void readLocalTimeZoneOnce() {
#ifdef Q_OS_LINUX
    // Qt reads ":/etc/localtime" as the system's default zone, as the C library does.
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
#endif
}
