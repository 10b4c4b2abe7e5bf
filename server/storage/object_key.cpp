#include "storage/object_key.h"

#include <QStringList>

namespace server {

namespace {

constexpr qsizetype maxKeyBytes = 1024;
constexpr qsizetype maxSegmentBytes = 255; // file name limit of the usual file systems

bool hasForbiddenCharacter(const QString& text) {
    for (const QChar ch : text) {
        if (ch == u'\\' || ch.category() == QChar::Other_Control) return true;
    }
    return false;
}

} // namespace

std::optional<QString> normaliseObjectKey(const QString& raw) {
    if (raw.isEmpty() || raw.startsWith(u'/') || raw.contains(QLatin1String("..")) ||
        hasForbiddenCharacter(raw))
        return std::nullopt;
    // Lone surrogates would be mangled on the way to a file name, so two keys could share a file.
    const QByteArray utf8 = raw.toUtf8();
    if (QString::fromUtf8(utf8) != raw || utf8.size() > maxKeyBytes) return std::nullopt;

    const QStringList segments = raw.split(u'/', Qt::SkipEmptyParts);
    if (segments.isEmpty()) return std::nullopt;
    for (const QString& segment : segments) {
        // "a/./b" would name the same file as "a/b" under a second key.
        if (segment == QLatin1String(".") || segment.toUtf8().size() > maxSegmentBytes) return std::nullopt;
    }
    return segments.join(u'/');
}

} // namespace server
