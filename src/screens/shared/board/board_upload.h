#pragma once

// Picking and uploading the board's and the archive's files (see services/rules/board_files.h).

#include "services/data/supabase_data_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace board {

// The file picker over documents and pictures (pdf, doc, docx, jpg, png). Exactly one file answers it;
// cancelling, or choosing several, answers nothing.
QCoro::Task<std::optional<QString>> pickBoardFile(QWidget* parent);

// Uploads the picked file to `path` of `bucket` (replacing what is there) and returns its public address.
// With `compressImages`, a jpg, jpeg or png is re-encoded as JPEG on the way.
QCoro::Task<QString> uploadBoardFile(SupabaseDataService service, QString bucket, QString path,
                                     QString filePath, bool compressImages);

// Where one new row's file is stored, "<school>/<ms>_<random>.<ext>", kept across its sends: a send given
// up on may have stored the file all the same, so sending again overwrites that object rather than
// leaving it beside a second one. A file of another extension needs another place; the earlier one is
// then superseded, to be removed once the row names the new one.
class FilePlace {
public:
    // The place for `filePath`: the kept one when it ends in the same extension, else a new one made
    // from `moment` (the moment of the row's first press).
    QString placeFor(const QString& schoolId, const QDateTime& moment, const QString& filePath);
    // Places given up for another since the row was last stored.
    QStringList superseded() const { return m_superseded; }
    // The row is stored: `removed` are gone (or to be left to the server's own cleaning).
    void forget(const QStringList& removed);

private:
    std::optional<QString> m_place;
    QStringList m_superseded;
};

// Removes the superseded places of `bucket`, once the row names its current file. A failure is only
// logged: the server removes files no row names a day later anyway.
QCoro::Task<> removeSuperseded(SupabaseDataService service, QString bucket, QStringList places);

} // namespace board
