/*
 * Builds storage paths for board uploads and classifies files by extension or by stored type. The
 * random part of the name and the extension both come from the objectNames helpers.
 */
#include "services/rules/board_files.h"

#include "services/rules/object_names.h"

using namespace Qt::StringLiterals;

namespace board {

QString storedFilePath(const QString& schoolId, qint64 msSinceEpoch, const QString& filePath) {
    // The path is the school id, a name from timedUnguessable for the given milliseconds, then the
    // extension, e.g. "s1/<name>.pdf".
    return schoolId + u'/' + objectNames::timedUnguessable(msSinceEpoch) + u'.' +
           objectNames::uploadExtension(filePath);
}

bool isCompressibleImage(const QString& filePath) {
    const QString extension = objectNames::uploadExtension(filePath);
    return extension == u"jpg"_s || extension == u"jpeg"_s || extension == u"png"_s;
}

QString pickedFileLabel(const QString& filePath) {
    // Without a slash, lastIndexOf returns -1, so mid(0) gives the whole path back.
    return filePath.mid(filePath.lastIndexOf(u'/') + 1);
}

DocumentKind documentKind(const QString& fileType) {
    // The type is lowered first, so "PDF" and "Docx" match too.
    const QString type = fileType.toLower();
    if (type == u"pdf"_s) return DocumentKind::pdf;
    if (type == u"doc"_s || type == u"docx"_s) return DocumentKind::text;
    return DocumentKind::other;
}

} // namespace board
