/*
 * Routes every request to open an address through one process-wide state. Normally canOpen checks
 * the scheme against a short list and open hands the address to QDesktopServices. While recording,
 * both skip the system: open appends the address to a list and both return the answers a test set.
 */
#include "widgets/system_opener.h"

#include <QDesktopServices>

using namespace Qt::StringLiterals;

namespace {

struct OpenerState {
    bool recording = false;
    bool canOpen = true;
    bool openSucceeds = true;
    QList<QUrl> opened;
};

// A function-local static made on first use, so every static SystemOpener call reads and writes
// the same state.
OpenerState& openerState() {
    static OpenerState s;
    return s;
}

} // namespace

bool SystemOpener::canOpen(const QUrl& url) {
    if (!url.isValid() || url.scheme().isEmpty()) return false;
    if (openerState().recording) return openerState().canOpen;
    static const QStringList known{u"http"_s, u"https"_s, u"mailto"_s, u"tel"_s, u"file"_s};
    // The scheme is lowercased first, so "HTTPS:" counts as https.
    return known.contains(url.scheme().toLower());
}

bool SystemOpener::open(const QUrl& url) {
    if (!url.isValid()) return false;
    if (openerState().recording) {
        openerState().opened << url;
        return openerState().openSucceeds;
    }
    return QDesktopServices::openUrl(url);
}

void SystemOpener::setRecording(bool recording) {
    openerState().recording = recording;
    // Switching recording either way resets both answers to true, so answers set by one test do
    // not carry into the next. The recorded list is kept until clearOpenedUrls.
    openerState().canOpen = true;
    openerState().openSucceeds = true;
}

bool SystemOpener::isRecording() {
    return openerState().recording;
}

QList<QUrl> SystemOpener::openedUrls() {
    return openerState().opened;
}

void SystemOpener::clearOpenedUrls() {
    openerState().opened.clear();
}

void SystemOpener::setRecordedResult(bool canOpen, bool openSucceeds) {
    openerState().canOpen = canOpen;
    openerState().openSucceeds = openSucceeds;
}

bool isOpenableStoredLink(const QString& url) {
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty()) return false;
    const QUrl parsed(trimmed, QUrl::StrictMode);
    if (!parsed.isValid()) return false;
    const QString scheme = parsed.scheme().toLower();
    // A URL with an empty host fails even when its scheme is http or https.
    return (scheme == u"http"_s || scheme == u"https"_s) && !parsed.host().isEmpty();
}

bool openStoredLink(const QString& url) {
    if (!isOpenableStoredLink(url)) return false;
    return SystemOpener::open(QUrl(url.trimmed(), QUrl::StrictMode));
}
