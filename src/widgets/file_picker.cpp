/*
 * Runs the file dialog as a coroutine and remembers the folder of each pick as the next start
 * folder. pickFiles and pickSaveFile first take any answer queued by setNextFileNames. When one is
 * there, no dialog is made, and the answer still goes through the folder memory. Otherwise a heap
 * dialog opens with QDialog::open, and runDialog awaits its finished signal and returns the
 * selected files, or an empty list on cancel. pickFile narrows pickFiles to one optional path, and
 * every pick records its name filters for lastNameFilters.
 */
#include "widgets/file_picker.h"

#include "services/platform/local_storage_service.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace {

// A function-local static, so it exists on first use. It holds at most one answer: nullopt means
// nothing is queued, while an empty list is a queued cancel.
std::optional<QStringList>& nextAnswer() {
    static std::optional<QStringList> answer;
    return answer;
}

QStringList& lastFilters() {
    static QStringList filters;
    return filters;
}

// The filters are stored before the queue is checked, so lastNameFilters reports them whether or
// not a dialog opens. std::exchange empties the queue, so a queued answer serves exactly one pick.
std::optional<QStringList> takeQueued(const QStringList& nameFilters) {
    lastFilters() = nameFilters;
    auto answer = std::exchange(nextAnswer(), std::nullopt);
    return answer;
}

// Only the first file's folder is stored. An empty list (a cancel) leaves the stored folder as it
// was.
void rememberFolderOf(const QStringList& files) {
    if (files.isEmpty()) return;
    LocalStorageService::setValue(Preferences::lastPickedFolder, QFileInfo(files.first()).absolutePath());
}

QCoro::Task<QStringList> runDialog(QFileDialog* dialog) {
    QPointer<QFileDialog> guard(dialog);
    // The dialog must outlive finished, because selectedFiles is read afterwards; it is deleted
    // with deleteLater below instead of on close.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    // If the dialog was destroyed during the await (for example together with its parent), the
    // guard is null and the pick counts as a cancel.
    if (!guard) co_return QStringList{};
    const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList{};
    dialog->deleteLater();
    rememberFolderOf(files);
    co_return files;
}

} // namespace

void FilePicker::setNextFileNames(const QStringList& fileNames) {
    nextAnswer() = fileNames;
}

void FilePicker::clearNextFileNames() {
    nextAnswer().reset();
}

QStringList FilePicker::lastNameFilters() {
    return lastFilters();
}

QString FilePicker::startFolder() {
    const QString last = LocalStorageService::value(Preferences::lastPickedFolder);
    // The stored folder is used only while it still exists as a directory; otherwise the first
    // existing pictures location wins, and home is the last resort.
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    for (const QString& pictures : QStandardPaths::standardLocations(QStandardPaths::PicturesLocation))
        if (QFileInfo(pictures).isDir()) return pictures;
    return QDir::homePath();
}

QCoro::Task<QStringList> FilePicker::pickFiles(QWidget* parent, const QString& caption,
                                               const QStringList& nameFilters, bool multiple) {
    if (auto queued = takeQueued(nameFilters)) {
        // In single mode a queued answer is cut to its first name, matching an ExistingFile
        // dialog, which returns at most one file.
        if (!multiple && queued->size() > 1) queued->resize(1);
        rememberFolderOf(*queued);
        co_return *queued;
    }
    auto* dialog = new QFileDialog(parent, caption, startFolder());
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setNameFilters(nameFilters);
    co_return co_await runDialog(dialog);
}

QCoro::Task<std::optional<QString>> FilePicker::pickFile(QWidget* parent, const QString& caption,
                                                         const QStringList& nameFilters) {
    const QStringList files = co_await pickFiles(parent, caption, nameFilters, false);
    if (files.isEmpty()) co_return std::nullopt;
    co_return files.first();
}

QCoro::Task<std::optional<QString>> FilePicker::pickSaveFile(QWidget* parent, const QString& caption,
                                                             const QString& suggestedName,
                                                             const QStringList& nameFilters) {
    if (auto queued = takeQueued(nameFilters)) {
        // For a save pick an empty queued answer is a cancel; otherwise only its first name is
        // used.
        if (queued->isEmpty()) co_return std::nullopt;
        rememberFolderOf(*queued);
        co_return queued->first();
    }
    auto* dialog = new QFileDialog(parent, caption, startFolder());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilters(nameFilters);
    // The suggested name is joined to the start folder, so the dialog proposes a full path in that
    // folder.
    dialog->selectFile(QDir(startFolder()).filePath(suggestedName));
    const QStringList files = co_await runDialog(dialog);
    if (files.isEmpty()) co_return std::nullopt;
    co_return files.first();
}
