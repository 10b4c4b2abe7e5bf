#pragma once

// The installed application's version and the comparison with the lowest version the backend still
// accepts.

#include <QString>

namespace AppVersion {

// The version without build number ("1.0.0"): the application's own when set, else the build's.
QString installed();

// True when `installed` is older than `minimum`. Both are split at "."; a part that is not a whole
// number, or is missing, counts as 0; only the first three parts are compared.
bool isVersionOutdated(const QString& installed, const QString& minimum);

} // namespace AppVersion
