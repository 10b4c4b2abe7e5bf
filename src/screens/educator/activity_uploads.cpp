#include "screens/educator/activity_uploads.h"

#include "services/data/upload_refusal.h"
#include "utils/clock.h"
#include "utils/error_log.h"
#include "widgets/error_handler.h"
#include "widgets/snackbar.h"

#include <QFileInfo>
#include <QWidget>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Long enough to read a reason or two.
constexpr int reportDurationMs = 8000;

// The file's own sentence, or its name before the general one.
QString refusalOf(const QString& file, std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const UploadRefusal& refusal) {
        return refusal.message();
    } catch (...) {
    }
    return QFileInfo(file).fileName() + u": "_s + ErrorHandler::getMessage(failure);
}

} // namespace

void checkActivityMedia(const QList<ActivityMediaItem>& items) {
    for (const ActivityMediaItem& item : items)
        // A photo is re-encoded smaller before it is sent: only a video's own size counts.
        checkUploadFile(item.file,
                        item.type == MediaAsset::video ? SupabaseDataService::diaryMediaBucket : QString());
}

QCoro::Task<UploadedMedia> uploadActivityMedia(SupabaseDataService service, QList<ActivityMediaItem> items,
                                               QString entryId, QString schoolId) {
    UploadedMedia uploaded;
    for (const ActivityMediaItem& item : items) {
        const bool video = item.type == MediaAsset::video;
        std::exception_ptr failure;
        QString address;
        try {
            auto uploading = video ? service.uploadDailyEventVideo(item.file, entryId, schoolId)
                                   : service.uploadDailyEventImage(item.file, entryId, schoolId);
            address = co_await std::move(uploading);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            logError(u"Allegato non caricato: "_s, failure);
            uploaded.refusals.append(refusalOf(item.file, failure));
            continue;
        }
        uploaded.assets.append(MediaAsset{address, item.type, Clock::now()});
    }
    co_return uploaded;
}

void reportNotUploaded(QWidget* page, const QStringList& refusals) {
    if (refusals.isEmpty() || !page || !page->isVisible()) return;
    const qsizetype failed = refusals.size();
    const QString count =
        failed == 1 ? u"1 file non caricato"_s : QString::number(failed) + u" file non caricati"_s;
    Snackbar::show(page, count + u": "_s + refusals.join(u' '), SnackbarKind::Warning, reportDurationMs);
}
