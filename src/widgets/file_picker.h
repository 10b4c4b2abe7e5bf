#pragma once

// Non-blocking wrapper around the file dialog. The dialog opens in the folder of the last file picked, or
// the first time in the user's pictures folder. Tests queue the answer of the next pick with
// setNextFileNames, so no native dialog opens.

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

class FilePicker {
public:
    FilePicker() = delete;

    // nameFilters as the file dialog takes them, e.g. {"Immagini (*.png *.jpg)", "PDF (*.pdf)"}.
    // An empty list means the user cancelled.
    static QCoro::Task<QStringList> pickFiles(QWidget* parent, const QString& caption,
                                              const QStringList& nameFilters, bool multiple = false);
    static QCoro::Task<std::optional<QString>> pickFile(QWidget* parent, const QString& caption,
                                                        const QStringList& nameFilters);
    static QCoro::Task<std::optional<QString>> pickSaveFile(QWidget* parent, const QString& caption,
                                                            const QString& suggestedName,
                                                            const QStringList& nameFilters);

    // Where the next dialog opens: the folder of the last pick while it exists, else the user's pictures
    // folder, else the home folder.
    static QString startFolder();

    // Test hooks: the next pick answers `fileNames` without a dialog (empty = cancelled).
    static void setNextFileNames(const QStringList& fileNames);
    static void clearNextFileNames();
    // Name filters of the last pick, answered or not.
    static QStringList lastNameFilters();
};
