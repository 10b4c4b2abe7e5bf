#include "screens/educator/activity_uploads.h"

#include "utils/clock.h"
#include "widgets/snackbar.h"

#include <QWidget>

using namespace Qt::StringLiterals;

QCoro::Task<UploadedMedia> uploadActivityMedia(SupabaseDataService service, QList<ActivityMediaItem> items,
                                               QString entryId, QString schoolId) {
    UploadedMedia uploaded;
    for (const ActivityMediaItem& item : items) {
        const bool video = item.type == MediaAsset::video;
        auto uploading = video ? service.uploadDailyEventVideo(item.file, entryId, schoolId)
                               : service.uploadDailyEventImage(item.file, entryId, schoolId);
        const std::optional<QString> address = co_await std::move(uploading);
        if (!address) {
            ++uploaded.failed;
            continue;
        }
        uploaded.assets.append(MediaAsset{*address, item.type, Clock::now()});
    }
    co_return uploaded;
}

void reportNotUploaded(QWidget* page, int failed) {
    if (failed <= 0 || !page || !page->isVisible()) return;
    const QString text =
        failed == 1 ? u"1 file non caricato"_s : QString::number(failed) + u" file non caricati"_s;
    Snackbar::show(page, text, SnackbarKind::Warning);
}
