#include "services/rules/object_names.h"

#include <QFileInfo>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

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

QString uploadExtension(const QString& filePath) {
    constexpr qsizetype maxLength = 8;
    // Only the file's own name counts: a dot in a folder name ("/home/me/foto.2024/clip") is no extension.
    const QString name = QFileInfo(filePath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) return u"bin"_s;
    const QString extension = name.mid(dot + 1).toLower();
    if (extension.isEmpty() || extension.size() > maxLength) return u"bin"_s;
    for (const QChar c : extension) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) return u"bin"_s;
    }
    return extension;
}

} // namespace objectNames
