#include "screens/shared/board/board_upload.h"

#include "services/rules/board_files.h"
#include "utils/clock.h"
#include "widgets/file_picker.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace board {

QCoro::Task<std::optional<QString>> pickBoardFile(QWidget* parent) {
    const QStringList filters{u"Documenti (*.pdf *.doc *.docx *.jpg *.png)"_s};
    auto picking = FilePicker::pickFiles(parent, u"Seleziona un file"_s, filters, false);
    const QStringList files = co_await std::move(picking);
    if (files.size() != 1) co_return std::nullopt;
    co_return files.first();
}

QCoro::Task<QString> uploadBoardFile(SupabaseDataService service, QString bucket, QString schoolId,
                                     QString filePath, bool compressImages) {
    const QString path = storedFilePath(schoolId, Clock::now().toMSecsSinceEpoch(), filePath);
    if (compressImages && isCompressibleImage(filePath))
        co_return co_await service.uploadCompressedImage(bucket, path, filePath);
    co_return co_await service.uploadDocument(bucket, path, filePath);
}

} // namespace board
