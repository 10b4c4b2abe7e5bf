#pragma once

// Stored objects: one row of `storage_objects` per object, its bytes in a file of the version the
// row names, <root>/<bucket>/<path>.<random>.v (rows of older data folders name <path> itself).
// Callers pass paths that are already normalised and checked against the bucket's patterns; this
// class only keeps table and disk in step.

#include "core/database.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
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
    QString file; // the file holding the bytes, inside the bucket's folder

    // The record answered by remove: name, bucket_id, id, owner, times, metadata.
    QJsonObject toJson() const;
};

class ObjectStore {
public:
    ObjectStore(Database& db, QString rootDir);

    // Creates the table and the folders.
    void ensureSchema();
    // Drops upload leftovers of an interrupted run and files no row names. Only for the process that
    // serves the folder: another would take a running server's uploads in flight.
    void clearLeftovers();

    std::optional<StoredObject> find(const QString& bucket, const QString& path);

    // Writes the bytes to a file of a new version, commits the row naming it, then removes the
    // version it replaces: a failed or interrupted upload leaves the object as it was. A new object
    // gets `object.id` (or a fresh id when empty); an existing one keeps its id, owner and creation
    // time. Called outside any transaction (the old file goes once the row is committed). Returns
    // the stored record. Throws std::runtime_error.
    StoredObject put(StoredObject object, QByteArrayView bytes);

    // The object's bytes; nullopt when its file cannot be read.
    std::optional<QByteArray> read(const StoredObject& object) const;

    // Deletes the rows in one transaction, then their files. Throws std::runtime_error.
    void remove(const QList<StoredObject>& objects);
    // The same for the objects `select` names, chosen within the deleting transaction so that nothing
    // written meanwhile changes the choice. Returns them.
    QList<StoredObject> removeSelected(const std::function<QList<StoredObject>()>& select);

    QString filePath(const QString& bucket, const QString& path) const;

    // All objects of a school (by the school their uploader had), in bytes.
    qint64 schoolBytes(const QString& schoolId);
    // All objects one user created, in bytes.
    qint64 ownerBytes(const QString& ownerId);
    // Every object whose last version was written before `time`.
    QList<StoredObject> writtenBefore(const QDateTime& time);

    // How old a file no row names must be before a start removes it.
    static constexpr int kSweepAfterSecs = 60;
    // The longest last path segment: its version's file adds ".<32 hex>.v" within the 255-byte limit of
    // a file name.
    static constexpr qsizetype kMaxNameBytes = 255 - 35;

private:
    void addFileColumn();
    void sweepUnnamedFiles();
    void deleteRows(const QList<StoredObject>& objects);
    void deleteFiles(const QList<StoredObject>& objects);
    // Inserts or updates the row of `object`; the row it replaces, if any.
    std::optional<StoredObject> record(StoredObject& object, const QDateTime& now);

    Database& m_db;
    QString m_rootDir;
};

} // namespace server
