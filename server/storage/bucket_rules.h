#pragma once

// Which buckets exist, which object paths each accepts, and who may upload, overwrite
// and remove there. Pure rules: no database, no disk.

#include "storage/storage_caller.h"

#include <QHash>
#include <QString>
#include <optional>

namespace server {

// What a path names inside its bucket, and the school it belongs to when the path says.
struct ObjectClass {
    enum class Kind {
        ActivityMedia,  // daily_events_media activities/S/<event>_T.E
        Attachment,     // documents S/T.E
        SchoolDocument, // school_documents S/T.E
        Invoice,        // school_documents S/invoices/inv_<fee>_T.pdf
        Submission,     // document_submissions S/T.E
        SetupLogo,      // avatars logo_S.E
        ChildPhoto,     // avatars child_T.jpg (no school in the path)
        SchoolLogo,     // school_logos S_T.jpg
    };
    Kind kind;
    QString schoolId; // empty for ChildPhoto
};

// Who created a stored object, and the school they belonged to then.
struct ObjectOwner {
    QString ownerId;
    QString schoolId;
};

namespace bucket_rules {

bool isBucket(const QString& bucket);

// The largest object each bucket takes unless the server is told otherwise: photos and logos are
// re-encoded by the app and stay small, documents are scans, diary media include short videos.
QHash<QString, qint64> defaultMaxObjectBytes();

// nullopt when the (normalised) path fits none of the bucket's patterns.
std::optional<ObjectClass> classify(const QString& bucket, const QString& path);

// Whether the caller may create an object at a path of this class.
bool mayUpload(const StorageCaller& caller, const ObjectClass& object);

enum class Overwrite { Allowed, Denied, Never };
// For an existing object: the caller must also be allowed to upload there.
Overwrite mayOverwrite(const StorageCaller& caller, const ObjectClass& object, const ObjectOwner& owner);

bool mayRemove(const StorageCaller& caller, const ObjectClass& object, const ObjectOwner& owner);

} // namespace bucket_rules

} // namespace server
