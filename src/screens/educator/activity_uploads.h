#pragma once

// The uploads of an activity's photos and videos, shared by the composer and the add-attachments sheet:
// one after the other in the order listed, all named with the entry's id. Every file is checked first
// (still on disk, within the diary's size limit), so a save that cannot take a file stops before anything
// is written and the sheet stays open with its picks; a file the server then refuses is left out, not
// fatal, and named with its reason, so the entry keeps what did arrive.

#include "models/daily_event.h"
#include "screens/educator/activity_media_picker.h"
#include "services/data/supabase_data_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QWidget;

// What a sheet's earlier saves sent of its files, kept while it is open: a file listed again goes to the
// object it was sent to the first time (so a send given up on that arrived is replaced in place, never
// doubled), and one that arrived is not sent again.
struct SentFile {
    QString path;
    std::optional<MediaAsset> asset; // once the server said it is stored
};
using SentFiles = QHash<QString, SentFile>; // by the listed file

struct UploadedMedia {
    QList<MediaAsset> assets; // in the order listed, each dated when its upload finished
    QStringList refusals;     // one sentence naming each file left out, and why
};

// Throws UploadRefusal for the first listed file that cannot be sent.
void checkActivityMedia(const QList<ActivityMediaItem>& items);

// With `sent`, each file as it says, and a file that got no answer stops the uploads (throws): the server
// is not answering, and the next save sends it to the same object.
QCoro::Task<UploadedMedia> uploadActivityMedia(SupabaseDataService service, QList<ActivityMediaItem> items,
                                               QString entryId, QString schoolId,
                                               std::shared_ptr<SentFiles> sent = {});

// Removes the objects of `sent` whose file is no longer listed (no entry names them) and forgets them; a
// removal that fails is only logged (the server drops unnamed objects a day later).
QCoro::Task<> removeUnlisted(SupabaseDataService service, QList<ActivityMediaItem> items,
                             std::shared_ptr<SentFiles> sent);

// "1 file non caricato: <why>" / "n file non caricati: <why> <why>" in orange on `page` (while shown);
// nothing when every file arrived.
void reportNotUploaded(QWidget* page, const QStringList& refusals);
