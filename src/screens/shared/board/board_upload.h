#pragma once

// Picking and uploading the board's and the archive's files (see services/rules/board_files.h).

#include "services/data/supabase_data_service.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace board {

// The file picker over documents and pictures (pdf, doc, docx, jpg, png). Exactly one file answers it;
// cancelling, or choosing several, answers nothing.
QCoro::Task<std::optional<QString>> pickBoardFile(QWidget* parent);

// Uploads the picked file to "<school>/<now in ms>.<ext>" of `bucket` and returns its public address.
// With `compressImages`, a jpg, jpeg or png is re-encoded as JPEG on the way.
QCoro::Task<QString> uploadBoardFile(SupabaseDataService service, QString bucket, QString schoolId,
                                     QString filePath, bool compressImages);

} // namespace board
