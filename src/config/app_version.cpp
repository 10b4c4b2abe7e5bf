/*
 * Reports the running application's version and compares dotted versions numerically, part by
 * part.
 */
#include "config/app_version.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

int part(const QStringList& parts, int index) {
    if (index >= parts.size()) return 0;
    bool ok = false;
    const int value = parts.at(index).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

namespace AppVersion {

QString installed() {
    const QString version = QCoreApplication::applicationVersion();
    // Drops build metadata after '+': "1.2.0+45" becomes "1.2.0".
    if (!version.isEmpty()) return version.section(u'+', 0, 0);
    return QStringLiteral(PIMBROOK_VERSION);
}

bool isVersionOutdated(const QString& installed, const QString& minimum) {
    const QStringList mine = installed.split(u'.');
    const QStringList required = minimum.split(u'.');
    // Numeric, not textual: "1.10" against "1.9.3" compares 10 with 9 and is not outdated.
    for (int i = 0; i < 3; ++i) {
        const int a = part(mine, i);
        const int b = part(required, i);
        if (a < b) return true;
        if (a > b) return false;
    }
    return false;
}

} // namespace AppVersion
