#pragma once

// The dialog that stops an application older than the backend's minimum version: it cannot be
// dismissed, and its one button opens the application's store page (after asking the system whether it
// can), staying open either way.

#include <QCoroTask>
#include <QUrl>

class QWidget;

class ForceUpdateDialog {
public:
    ForceUpdateDialog() = delete;

    // Opens the dialog over the window of `context`; it stays until the application is closed.
    static void show(QWidget* context, const QUrl& storePage);
    // Opens `storePage` when the system can; false otherwise.
    static bool openStorePage(const QUrl& storePage);
};
