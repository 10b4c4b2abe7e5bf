#pragma once

// Where the board's and the archive's files are stored and how they are uploaded: announcement
// attachments in "documents", school documents in "school_documents", parents' returned copies in
// "document_submissions", each at "<school>/<ms>.<ext>". The extension is the picked file's own, in the
// lower case (and the letters and digits) that storage accepts; a photo is re-encoded as JPEG on the
// way, a returned copy never is.

#include <QString>
#include <QtGlobal>

namespace board {

inline const QString attachmentsBucket = QStringLiteral("documents");
inline const QString documentsBucket = QStringLiteral("school_documents");
inline const QString returnsBucket = QStringLiteral("document_submissions");

QString storedFilePath(const QString& schoolId, qint64 msSinceEpoch, const QString& filePath);
// jpg, jpeg or png, in any case.
bool isCompressibleImage(const QString& filePath);
// What a file button shows for a picked file: the text after the path's last "/".
QString pickedFileLabel(const QString& filePath);

// How a document's stored type is drawn: "pdf" a PDF, "doc" or "docx" a text document, anything else
// a plain file (in any case).
enum class DocumentKind { pdf, text, other };
DocumentKind documentKind(const QString& fileType);

} // namespace board
