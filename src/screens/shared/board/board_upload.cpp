/*
 * Picks a single board file, uploads it (compressing pictures when asked), and keeps where one
 * row's file is stored across repeated sends. FilePlace reuses its place while the extension and
 * school stay the same, and records places it gives up. The composers pass those records to
 * removeSuperseded once the row is stored, then clear them with forget().
 */
#include "screens/shared/board/board_upload.h"

#include "services/rules/board_files.h"
#include "services/rules/object_names.h"
#include "utils/error_log.h"
#include "widgets/file_picker.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace board {

QCoro::Task<std::optional<QString>> pickBoardFile(QWidget* parent) {
    const QStringList filters{u"Documenti (*.pdf *.doc *.docx *.jpg *.png)"_s};
    auto picking = FilePicker::pickFiles(parent, u"Seleziona un file"_s, filters, false);
    const QStringList files = co_await std::move(picking);
    // Zero files (cancelled) or several both give nullopt.
    if (files.size() != 1) co_return std::nullopt;
    co_return files.first();
}

QCoro::Task<QString> uploadBoardFile(SupabaseDataService service, QString bucket, QString path,
                                     QString filePath, bool compressImages) {
    if (compressImages && isCompressibleImage(filePath))
        co_return co_await service.uploadCompressedImage(bucket, path, filePath);
    co_return co_await service.uploadDocument(bucket, path, filePath);
}

QString FilePlace::placeFor(const QString& schoolId, const QDateTime& moment, const QString& filePath) {
    const QString extension = u'.' + objectNames::uploadExtension(filePath);
    if (m_place && m_place->endsWith(extension) && m_place->startsWith(schoolId + u'/')) return *m_place;
    // The contains check keeps a place from being listed twice across repeated changes.
    if (m_place && !m_superseded.contains(*m_place)) m_superseded.append(*m_place);
    // The new place takes the first press's millisecond, so it stays the same for every send of
    // the row.
    m_place = storedFilePath(schoolId, moment.toMSecsSinceEpoch(), filePath);
    return *m_place;
}

void FilePlace::forget(const QStringList& removed) {
    for (const QString& place : removed)
        m_superseded.removeAll(place);
}

QCoro::Task<> removeSuperseded(SupabaseDataService service, QString bucket, QStringList places) {
    // Each place is tried on its own: a failed removal is logged and the loop goes on, so the task
    // does not fail on a removal.
    for (const QString& place : places) {
        try {
            co_await service.removeStoredObject(bucket, place);
        } catch (const std::exception& error) {
            logError(u"File sostituito non rimosso: "_s, error);
        }
    }
}

} // namespace board
