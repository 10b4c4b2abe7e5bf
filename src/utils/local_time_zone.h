#pragma once

// Called first thing in main(), before any thread starts. Without TZ the C library looks the zone file
// up again at every local-time conversion, and Qt makes one for each local date-time it builds (a list
// of a thousand fees: tens of thousands of file look-ups on the interface thread). Naming the system's
// own zone file keeps the same zone, read once; a TZ the user set is left as it is. The price: a change
// of the computer's time zone shows after a restart.
void readLocalTimeZoneOnce();
