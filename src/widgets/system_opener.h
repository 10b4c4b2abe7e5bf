#pragma once

// Opens addresses with the system (browser, mail client, file viewer). Tests switch on recording:
// addresses are then only recorded, and canOpen/open answer what the test set.

#include <QList>
#include <QString>
#include <QUrl>

class SystemOpener {
public:
    SystemOpener() = delete;

    // Whether the system has something to open this kind of address with.
    static bool canOpen(const QUrl& url);
    // True when the system accepted the address.
    static bool open(const QUrl& url);

    // Test hooks.
    static void setRecording(bool recording);
    static bool isRecording();
    static QList<QUrl> openedUrls();
    static void clearOpenedUrls();
    // While recording: what canOpen and open answer (both true by default).
    static void setRecordedResult(bool canOpen, bool openSucceeds);
};

// Opens an address read from the backend (a stored file or page). Only http and https addresses
// with a host are opened; anything else (file:, javascript:, custom schemes, garbage) is reported
// as not openable by returning false.
bool isOpenableStoredLink(const QString& url);
bool openStoredLink(const QString& url);
