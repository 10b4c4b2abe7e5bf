#include "services/rules/object_names.h"

#include <QRandomGenerator>

namespace objectNames {

QString unguessable() {
    // The system generator: seeded by the operating system, not predictable from earlier names.
    QRandomGenerator* random = QRandomGenerator::system();
    QString out;
    for (int i = 0; i < 4; ++i)
        out += QStringLiteral("%1").arg(random->generate(), 8, 16, QLatin1Char('0'));
    return out;
}

QString timedUnguessable(qint64 msSinceEpoch) {
    return QString::number(msSinceEpoch) + u'_' + unguessable();
}

} // namespace objectNames
