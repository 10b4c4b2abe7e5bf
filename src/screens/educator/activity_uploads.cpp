/*
 * Checks, uploads and cleans up the photos and videos of an activity sheet. Before anything is
 * written, checkActivityMedia runs over the listed files. uploadActivityMedia then sends them one
 * at a time and gathers the stored assets and the refusal sentences. When a SentFiles map is
 * given, it is read and updated under the keys from sentKeys, so a later save reuses paths and
 * finished assets. removeUnlisted uses the same keys to drop what is no longer listed, and
 * reportNotUploaded turns the refusals into one snackbar.
 */
#include "screens/educator/activity_uploads.h"

#include "services/data/insert_once.h"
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
    // An UploadRefusal already names its file, so its message is used as it is; any other failure
    // gets the file name prefixed, e.g. "/tmp/a.jpg" gives "a.jpg: " plus the ErrorHandler text.
    try {
        std::rethrow_exception(failure);
    } catch (const UploadRefusal& refusal) {
        return refusal.message();
    } catch (...) {
    }
    return QFileInfo(file).fileName() + u": "_s + ErrorHandler::getMessage(failure);
}

// Each listed file's key in SentFiles, in the list's order: its kind, its name, and how many times the
// same file was listed before it (a file listed twice is two objects).
QStringList sentKeys(const QList<ActivityMediaItem>& items) {
    // The same file listed twice under the same kind gets keys ending in 0 and 1, with kind, path
    // and count joined by QChar(0x1f).
    QStringList keys;
    QHash<QString, int> seen;
    for (const ActivityMediaItem& item : items) {
        const QString file = item.type + QChar(0x1f) + item.file;
        keys.append(file + QChar(0x1f) + QString::number(seen[file]++));
    }
    return keys;
}

} // namespace

void checkActivityMedia(const QList<ActivityMediaItem>& items) {
    // The checks run in list order, so the first file that throws stops the loop.
    for (const ActivityMediaItem& item : items)
        // A photo is re-encoded smaller before it is sent: only a video's own size counts.
        checkUploadFile(item.file,
                        item.type == MediaAsset::video ? SupabaseDataService::diaryMediaBucket : QString());
}

QCoro::Task<UploadedMedia> uploadActivityMedia(SupabaseDataService service, QList<ActivityMediaItem> items,
                                               QString entryId, QString schoolId,
                                               std::shared_ptr<SentFiles> sent) {
    UploadedMedia uploaded;
    const QStringList keys = sentKeys(items);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ActivityMediaItem& item = items.at(i);
        SentFile file = sent ? sent->value(keys.at(i)) : SentFile{};
        if (file.asset) {
            uploaded.assets.append(*file.asset);
            continue;
        }
        // A path is made only for a file never sent; a stored path is kept, so a resend overwrites
        // the same object.
        if (file.path.isEmpty())
            file.path = SupabaseDataService::dailyEventMediaPath(schoolId, entryId, item.file, item.type);
        // The path is recorded before the upload starts, so a save that throws here still leaves
        // the next save the same object.
        if (sent) sent->insert(keys.at(i), file);
        std::exception_ptr failure;
        QString address;
        try {
            auto uploading = service.uploadDailyEventMedia(item.file, item.type, file.path);
            address = co_await std::move(uploading);
        } catch (...) {
            failure = std::current_exception();
        }
        // Without `sent`, an unanswered upload falls through and is counted as a refusal like any
        // other.
        if (failure && sent && isUnanswered(failure)) std::rethrow_exception(failure);
        if (failure) {
            logError(u"Allegato non caricato: "_s, failure);
            uploaded.refusals.append(refusalOf(item.file, failure));
            continue;
        }
        const MediaAsset asset{address, item.type, Clock::now()};
        // This writes into the map through operator[]; the local `file` is only a copy.
        if (sent) (*sent)[keys.at(i)].asset = asset;
        uploaded.assets.append(asset);
    }
    co_return uploaded;
}

QCoro::Task<> removeUnlisted(SupabaseDataService service, QList<ActivityMediaItem> items,
                             std::shared_ptr<SentFiles> sent) {
    const QStringList listed = sentKeys(items);
    QStringList paths;
    // The map is pruned before any removal is awaited, so an object is forgotten even when its
    // removal later fails; erase returns the next iterator.
    for (auto it = sent->begin(); it != sent->end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        paths.append(it->path);
        it = sent->erase(it);
    }
    for (const QString& path : std::as_const(paths)) {
        try {
            auto removing = service.removeStoredObject(SupabaseDataService::diaryMediaBucket, path);
            co_await std::move(removing);
        } catch (...) {
            logError(u"Allegato tolto non rimosso: "_s, std::current_exception());
        }
    }
}

void reportNotUploaded(QWidget* page, const QStringList& refusals) {
    // Two refusals give "2 file non caricati: " followed by both sentences joined by a space.
    if (refusals.isEmpty() || !page || !page->isVisible()) return;
    const qsizetype failed = refusals.size();
    const QString count =
        failed == 1 ? u"1 file non caricato"_s : QString::number(failed) + u" file non caricati"_s;
    Snackbar::show(page, count + u": "_s + refusals.join(u' '), SnackbarKind::Warning, reportDurationMs);
}
