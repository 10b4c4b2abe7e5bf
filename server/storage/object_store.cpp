#include "storage/object_store.h"

#include "core/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QTimeZone>
#include <QUuid>
#include <cstdio>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace server {

namespace {

// Temporary upload files live beside the buckets (same file system, so the final rename
// is atomic) in a folder no bucket can be named after.
const QString uploadsFolder = QStringLiteral(".uploads");

QString timestampText(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'000+00:00'"));
}

QDateTime parseTimestamp(const QString& text) {
    QDateTime time = QDateTime::fromString(text.left(23), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    time.setTimeZone(QTimeZone::utc());
    return time;
}

[[noreturn]] void fail(const QString& what, const QSqlQuery& query) {
    throw std::runtime_error((what + QStringLiteral(": ") + query.lastError().text()).toStdString());
}

StoredObject objectFrom(const QSqlQuery& q) {
    StoredObject o;
    o.id = q.value(0).toString();
    o.bucket = q.value(1).toString();
    o.path = q.value(2).toString();
    o.ownerId = q.value(3).toString();
    o.ownerSchoolId = q.value(4).toString();
    o.contentType = q.value(5).toString();
    o.cacheControl = q.value(6).toString();
    o.size = q.value(7).toLongLong();
    o.createdAt = parseTimestamp(q.value(8).toString());
    o.updatedAt = parseTimestamp(q.value(9).toString());
    return o;
}

void writeAll(QFile& file, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0) throw std::runtime_error("cannot write upload: " + file.errorString().toStdString());
        done += n;
    }
    if (!file.flush()) throw std::runtime_error("cannot flush upload: " + file.errorString().toStdString());
#ifdef Q_OS_UNIX
    // The rename below must never publish a name whose bytes are not on disk yet.
    if (::fdatasync(file.handle()) != 0) throw std::runtime_error("cannot sync upload");
#endif
}

} // namespace

QJsonObject StoredObject::toJson() const {
    const QString updated = timestampText(updatedAt);
    return QJsonObject{
        {QStringLiteral("name"), path},
        {QStringLiteral("bucket_id"), bucket},
        {QStringLiteral("id"), id},
        {QStringLiteral("owner"), ownerId.isEmpty() ? QJsonValue() : QJsonValue(ownerId)},
        {QStringLiteral("created_at"), timestampText(createdAt)},
        {QStringLiteral("updated_at"), updated},
        {QStringLiteral("last_accessed_at"), updated},
        {QStringLiteral("metadata"),
         QJsonObject{{QStringLiteral("size"), size},
                     {QStringLiteral("mimetype"), contentType},
                     {QStringLiteral("cacheControl"), cacheControl},
                     {QStringLiteral("lastModified"), updatedAt.toUTC().toString(Qt::ISODateWithMs)},
                     {QStringLiteral("contentLength"), size},
                     {QStringLiteral("httpStatusCode"), 200}}},
    };
}

ObjectStore::ObjectStore(Database& db, QString rootDir)
    : m_db(db)
    , m_rootDir(std::move(rootDir)) {}

void ObjectStore::ensureSchema() {
    m_db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS storage_objects ("
                             " id TEXT PRIMARY KEY,"
                             " bucket TEXT NOT NULL,"
                             " path TEXT NOT NULL,"
                             " owner_id TEXT,"
                             " owner_school_id TEXT,"
                             " content_type TEXT NOT NULL,"
                             " cache_control TEXT NOT NULL,"
                             " size INTEGER NOT NULL,"
                             " created_at TEXT NOT NULL,"
                             " updated_at TEXT NOT NULL,"
                             " UNIQUE (bucket, path))"));
    QDir uploads(m_rootDir + u'/' + uploadsFolder);
    if (uploads.exists()) uploads.removeRecursively();
    if (!makePrivateFolder(QFileInfo(m_rootDir).path(), m_rootDir) ||
        !makePrivateFolder(m_rootDir, uploads.path()))
        throw std::runtime_error("cannot create storage folder " + m_rootDir.toStdString());
}

QString ObjectStore::filePath(const QString& bucket, const QString& path) const {
    return m_rootDir + u'/' + bucket + u'/' + path;
}

std::optional<StoredObject> ObjectStore::find(const QString& bucket, const QString& path) {
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral(
        "SELECT id, bucket, path, owner_id, owner_school_id, content_type, cache_control, size,"
        " created_at, updated_at FROM storage_objects WHERE bucket = ? AND path = ?"));
    q.addBindValue(bucket);
    q.addBindValue(path);
    if (!q.exec()) fail(QStringLiteral("object lookup failed"), q);
    if (!q.next()) return std::nullopt;
    return objectFrom(q);
}

StoredObject ObjectStore::put(StoredObject object, QByteArrayView bytes) {
    QTemporaryFile temp(m_rootDir + u'/' + uploadsFolder + QStringLiteral("/XXXXXX"));
    if (!temp.open() || !temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error("cannot create upload file: " + temp.errorString().toStdString());
    writeAll(temp, bytes);
    temp.close();

    const QString target = filePath(object.bucket, object.path);
    if (!makePrivateFolder(m_rootDir, QFileInfo(target).path()))
        throw std::runtime_error("cannot create folder for " + target.toStdString());

    const QDateTime now = QDateTime::currentDateTimeUtc();
    object.size = bytes.size();
    object.updatedAt = now;
    m_db.transaction([&] {
        std::optional<StoredObject> existing = find(object.bucket, object.path);
        QSqlQuery q(m_db.connection());
        if (existing) {
            q.prepare(
                QStringLiteral("UPDATE storage_objects SET content_type = ?, cache_control = ?, size = ?,"
                               " updated_at = ? WHERE id = ?"));
            q.addBindValue(object.contentType);
            q.addBindValue(object.cacheControl);
            q.addBindValue(object.size);
            q.addBindValue(timestampText(now));
            q.addBindValue(existing->id);
            object.id = existing->id;
            object.ownerId = existing->ownerId;
            object.ownerSchoolId = existing->ownerSchoolId;
            object.createdAt = existing->createdAt;
        } else {
            if (object.id.isEmpty()) object.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            object.createdAt = now;
            q.prepare(
                QStringLiteral("INSERT INTO storage_objects (id, bucket, path, owner_id, owner_school_id,"
                               " content_type, cache_control, size, created_at, updated_at)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            q.addBindValue(object.id);
            q.addBindValue(object.bucket);
            q.addBindValue(object.path);
            q.addBindValue(object.ownerId.isEmpty() ? QVariant() : QVariant(object.ownerId));
            q.addBindValue(object.ownerSchoolId.isEmpty() ? QVariant() : QVariant(object.ownerSchoolId));
            q.addBindValue(object.contentType);
            q.addBindValue(object.cacheControl);
            q.addBindValue(object.size);
            q.addBindValue(timestampText(now));
            q.addBindValue(timestampText(now));
        }
        if (!q.exec()) fail(QStringLiteral("object write failed"), q);
        // Last step inside the transaction: if the move fails the row rolls back with it.
        if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                        QFile::encodeName(target).constData()) != 0)
            throw std::runtime_error("cannot move upload into place: " + target.toStdString());
        temp.setAutoRemove(false);
    });
    return object;
}

std::optional<QByteArray> ObjectStore::read(const StoredObject& object) const {
    QFile file(filePath(object.bucket, object.path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.size() != file.size()) return std::nullopt;
    return bytes;
}

void ObjectStore::remove(const QList<StoredObject>& objects) {
    if (objects.isEmpty()) return;
    m_db.transaction([&] {
        QSqlQuery q(m_db.connection());
        q.prepare(QStringLiteral("DELETE FROM storage_objects WHERE id = ?"));
        for (const StoredObject& o : objects) {
            q.addBindValue(o.id);
            if (!q.exec()) fail(QStringLiteral("object delete failed"), q);
        }
    });
    // After the commit: a file left behind by a crash here is never served (no row names it).
    for (const StoredObject& o : objects)
        QFile::remove(filePath(o.bucket, o.path));
}

} // namespace server
