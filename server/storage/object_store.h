#pragma once

// Stored objects: one row of `storage_objects` per object, its bytes in a file at
// <root>/<bucket>/<path>. Callers pass paths that are already normalised and checked
// against the bucket's patterns; this class only keeps table and disk in step.

#include "core/database.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace server {

struct StoredObject {
    QString id;
    QString bucket;
    QString path;
    QString ownerId;       // the user who created it (empty when made with the service key)
    QString ownerSchoolId; // that user's school at the time
    QString contentType;
    QString cacheControl;
    qint64 size = 0;
    QDateTime createdAt;
    QDateTime updatedAt;

    // The record answered by remove: name, bucket_id, id, owner, times, metadata.
    QJsonObject toJson() const;
};

class ObjectStore {
public:
    ObjectStore(Database& db, QString rootDir);

    // Creates the table and the folders; drops upload leftovers of an interrupted run.
    void ensureSchema();

    std::optional<StoredObject> find(const QString& bucket, const QString& path);

    // Writes the bytes to a temporary file, then records the row and moves the file into
    // place in one transaction, so a failed upload leaves neither a half file nor a row.
    // A new object gets `object.id` (or a fresh id when empty); an existing one keeps its
    // id, owner and creation time. Returns the stored record. Throws std::runtime_error.
    StoredObject put(StoredObject object, QByteArrayView bytes);

    // The object's bytes; nullopt when its file cannot be read.
    std::optional<QByteArray> read(const StoredObject& object) const;

    // Deletes the rows in one transaction, then their files. Throws std::runtime_error.
    void remove(const QList<StoredObject>& objects);

    QString filePath(const QString& bucket, const QString& path) const;

private:
    Database& m_db;
    QString m_rootDir;
};

} // namespace server
