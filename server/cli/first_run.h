#pragma once

// What a new data folder needs before anyone can use it: the version row the app's start-up check
// reads, and a password for the first administrator when nobody chose one.

#include <QString>

namespace server {
class BackendServer;
}

namespace server::cli {

// The app version this server was built with ("1.0.0").
QString builtAppVersion();

// Writes app_config "min_required_version" = builtAppVersion() when the folder has no such row; a value
// somebody set stays as it is. Returns true when it wrote the row.
bool ensureVersionRow(BackendServer& backend);

// A password for a new account from the system's random source: 16 letters and digits, without the
// look-alikes (0/O, 1/l/I) so it can be copied by hand from a terminal.
QString generatePassword();

} // namespace server::cli
