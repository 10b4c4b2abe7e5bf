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
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

struct UploadedMedia {
    QList<MediaAsset> assets; // in the order listed, each dated when its upload finished
    QStringList refusals;     // one sentence naming each file left out, and why
};

// Throws UploadRefusal for the first listed file that cannot be sent.
void checkActivityMedia(const QList<ActivityMediaItem>& items);

QCoro::Task<UploadedMedia> uploadActivityMedia(SupabaseDataService service, QList<ActivityMediaItem> items,
                                               QString entryId, QString schoolId);

// "1 file non caricato: <why>" / "n file non caricati: <why> <why>" in orange on `page` (while shown);
// nothing when every file arrived.
void reportNotUploaded(QWidget* page, const QStringList& refusals);
