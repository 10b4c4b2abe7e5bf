/*
 * Sets the media backend to FFmpeg once per process, unless QT_MEDIA_BACKEND is already set.
 */
#include "screens/shared/gallery/video_backend.h"

#include <QByteArray>
#include <QtGlobal>

namespace VideoBackend {

void preferSelfContained() {
    // The static runs its initializer only once, so later calls change nothing.
    static const bool chosen = [] {
        if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", QByteArrayLiteral("ffmpeg"));
        return true;
    }();
    Q_UNUSED(chosen);
}

} // namespace VideoBackend
