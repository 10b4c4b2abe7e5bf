#pragma once

// The uploads of an activity's photos and videos, shared by the composer and the add-attachments sheet:
// one after the other in the order listed, all named with the entry's id; a file that does not arrive is
// counted, not fatal, so the entry keeps what did.

#include "models/daily_event.h"
#include "screens/educator/activity_media_picker.h"
#include "services/data/supabase_data_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class QWidget;

struct UploadedMedia {
    QList<MediaAsset> assets; // in the order listed, each dated when its upload finished
    int failed = 0;
};

QCoro::Task<UploadedMedia> uploadActivityMedia(SupabaseDataService service, QList<ActivityMediaItem> items,
                                               QString entryId, QString schoolId);

// "1 file non caricato" / "n file non caricati" in orange on `page` (while shown); nothing for 0.
void reportNotUploaded(QWidget* page, int failed);
