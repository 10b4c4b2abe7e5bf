/*
 * Keeps uploaded objects as files under a root folder, with one storage_objects row per bucket and
 * path that names the file holding the current version. put writes the bytes to a temporary file
 * in the uploads folder, syncs it and renames it to a fresh version name. It then records the row
 * in a transaction and only afterwards removes the file the row named before. remove and
 * removeSelected delete rows in a transaction and the files after it. ensureSchema must run first,
 * and clearLeftovers drops unfinished uploads and sweeps version files no row names once they are
 * older than kSweepAfterSecs.
 */
#include "storage/object_store.h"

#include "core/private_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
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

// Fixed-width UTC text, with the milliseconds padded by three zero digits and a fixed +00:00
// offset. Every stored stamp has this one shape.
QString timestampText(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'000+00:00'"));
}

QDateTime parseTimestamp(const QString& text) {
    // The first 23 characters run up to the milliseconds, so the padding and offset that
    // timestampText writes are ignored. The result is read as UTC.
    QDateTime time = QDateTime::fromString(text.left(23), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    time.setTimeZone(QTimeZone::utc());
    return time;
}

// Being noreturn, it can stand alone in an if, with no else or return after it.
[[noreturn]] void fail(const QString& what, const QSqlQuery& query) {
    throw std::runtime_error((what + QStringLiteral(": ") + query.lastError().text()).toStdString());
}

// These indices follow the column order of the SELECT in find and writtenBefore, so a change to
// one needs the same change in the others.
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
    // Rows written before versions had files of their own name the object's path itself.
    o.file = q.value(10).isNull() ? o.path : q.value(10).toString();
    return o;
}

void writeAll(QFile& file, QByteArrayView bytes) {
    qsizetype done = 0;
    // QFile::write may take fewer bytes than asked, so this loops until all are written. A count
    // of zero or less throws.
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

// Builds the listing entry. An empty owner becomes JSON null, and last_accessed_at repeats
// updated_at because no access time is stored. The size appears both as size and as contentLength.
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

// UNIQUE (bucket, path) keeps one row per object path, so an overwrite updates that row in record.
// A table created before the file column gains it from addFileColumn. The two indexes serve the
// SUM queries of schoolBytes and ownerBytes. If either makePrivateFolder call returns false, an
// exception stops the start.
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
                             " file TEXT,"
                             " UNIQUE (bucket, path))"));
    addFileColumn();
    m_db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS storage_objects_school_size"
                             " ON storage_objects (owner_school_id, size)"));
    m_db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS storage_objects_owner_size"
                             " ON storage_objects (owner_id, size)"));
    if (!makePrivateFolder(QFileInfo(m_rootDir).path(), m_rootDir) ||
        !makePrivateFolder(m_rootDir, m_rootDir + u'/' + uploadsFolder))
        throw std::runtime_error("cannot create storage folder " + m_rootDir.toStdString());
}

// Any file still in the uploads folder belongs to an upload that never reached its rename, so the
// folder is dropped whole and made again before the sweep.
void ObjectStore::clearLeftovers() {
    QDir uploads(m_rootDir + u'/' + uploadsFolder);
    if (uploads.exists()) uploads.removeRecursively();
    if (!makePrivateFolder(m_rootDir, uploads.path()))
        throw std::runtime_error("cannot create storage folder " + m_rootDir.toStdString());
    sweepUnnamedFiles();
}

void ObjectStore::addFileColumn() {
    QSqlQuery q(m_db.connection());
    // Looks in SQLite's table_info for a column named file. The ALTER runs only when none is
    // found, so this can run on every start.
    if (!q.exec(QStringLiteral("SELECT 1 FROM pragma_table_info('storage_objects') WHERE name = 'file'")))
        fail(QStringLiteral("storage table check failed"), q);
    if (q.next()) return;
    m_db.exec(QStringLiteral("ALTER TABLE storage_objects ADD COLUMN file TEXT"));
}

// A version written but never committed (the server died between the two), or an old version whose
// removal a crash cut short: no row names it, and it is never served. Recent files stay: another
// process on the same folder (a running server, while a command starts) may be about to commit one.
void ObjectStore::sweepUnnamedFiles() {
    const QDateTime settled = QDateTime::currentDateTimeUtc().addSecs(-kSweepAfterSecs);
    QSet<QString> named;
    QSqlQuery q(m_db.connection());
    if (!q.exec(QStringLiteral("SELECT bucket, COALESCE(file, path) FROM storage_objects")))
        fail(QStringLiteral("storage sweep failed"), q);
    while (q.next())
        named.insert(QDir::cleanPath(filePath(q.value(0).toString(), q.value(1).toString())));
    const QString uploads = QDir::cleanPath(m_rootDir + u'/' + uploadsFolder);
    // Hidden brings in names that start with a dot, and symbolic links are left out of the
    // listing.
    QDirIterator files(m_rootDir, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = QDir::cleanPath(files.next());
        // Temporary uploads are cleared by clearLeftovers, not by this sweep.
        if (file.startsWith(uploads + u'/') || named.contains(file)) continue;
        if (files.fileInfo().lastModified().toUTC() > settled) continue;
        QFile::remove(file);
    }
}

// Plain concatenation with no checks of its own. Every file this class reads, writes, sweeps or
// removes is located through it.
QString ObjectStore::filePath(const QString& bucket, const QString& path) const {
    return m_rootDir + u'/' + bucket + u'/' + path;
}

qint64 ObjectStore::schoolBytes(const QString& schoolId) {
    QSqlQuery q(m_db.connection());
    // COALESCE turns a SUM over no rows into 0. Rows with a null owner school count toward no
    // school.
    q.prepare(QStringLiteral("SELECT COALESCE(SUM(size), 0) FROM storage_objects WHERE owner_school_id = ?"));
    q.addBindValue(schoolId);
    if (!q.exec() || !q.next()) fail(QStringLiteral("storage usage failed"), q);
    return q.value(0).toLongLong();
}

qint64 ObjectStore::ownerBytes(const QString& ownerId) {
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("SELECT COALESCE(SUM(size), 0) FROM storage_objects WHERE owner_id = ?"));
    q.addBindValue(ownerId);
    if (!q.exec() || !q.next()) fail(QStringLiteral("storage usage failed"), q);
    return q.value(0).toLongLong();
}

QList<StoredObject> ObjectStore::writtenBefore(const QDateTime& time) {
    QSqlQuery q(m_db.connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT id, bucket, path, owner_id, owner_school_id, content_type, cache_control, size,"
        " created_at, updated_at, file FROM storage_objects WHERE updated_at < ?"));
    // Compared as text, which matches time order only because every updated_at is written by
    // timestampText.
    q.addBindValue(timestampText(time));
    if (!q.exec()) fail(QStringLiteral("object listing failed"), q);
    QList<StoredObject> objects;
    while (q.next())
        objects.append(objectFrom(q));
    return objects;
}

std::optional<StoredObject> ObjectStore::find(const QString& bucket, const QString& path) {
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral(
        "SELECT id, bucket, path, owner_id, owner_school_id, content_type, cache_control, size,"
        " created_at, updated_at, file FROM storage_objects WHERE bucket = ? AND path = ?"));
    q.addBindValue(bucket);
    q.addBindValue(path);
    if (!q.exec()) fail(QStringLiteral("object lookup failed"), q);
    // UNIQUE (bucket, path) allows at most one row.
    if (!q.next()) return std::nullopt;
    return objectFrom(q);
}

StoredObject ObjectStore::put(StoredObject object, QByteArrayView bytes) {
    QTemporaryFile temp(m_rootDir + u'/' + uploadsFolder + QStringLiteral("/XXXXXX"));
    // Permissions are narrowed to the owner before any bytes are written.
    if (!temp.open() || !temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error("cannot create upload file: " + temp.errorString().toStdString());
    writeAll(temp, bytes);
    temp.close();

    // Every version has a file of its own: the one a row names is never written over, so a crash at
    // any point leaves the last committed version whole, and what the row says of it true.
    object.file = object.path + u'.' + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".v");
    const QString target = filePath(object.bucket, object.file);
    // Creates the intermediate folders, such as the bucket and school folders, under the root.
    if (!makePrivateFolder(m_rootDir, QFileInfo(target).path()))
        throw std::runtime_error("cannot create folder for " + target.toStdString());
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) !=
        0)
        throw std::runtime_error("cannot move upload into place: " + target.toStdString());
    // The temporary name no longer exists after the rename, so QTemporaryFile must not try to
    // remove it when it goes out of scope.
    temp.setAutoRemove(false);

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The size comes from the bytes written, whatever the caller set.
    object.size = bytes.size();
    object.updatedAt = now;
    std::optional<StoredObject> existing;
    try {
        m_db.transaction([&] { existing = record(object, now); });
    } catch (...) {
        // If the commit fails, the new version has no row naming it, so its file is removed at
        // once instead of being left for the sweep.
        QFile::remove(target);
        throw;
    }
    // Only once the row names the new file: the old one is then no longer served.
    if (existing && existing->file != object.file) QFile::remove(filePath(existing->bucket, existing->file));
    return object;
}

std::optional<StoredObject> ObjectStore::record(StoredObject& object, const QDateTime& now) {
    // The lookup and the write share the caller's transaction. On update, the existing id, owner,
    // owner school and created_at are copied back into object, so an overwrite keeps ownership.
    // The caller's values for these fields count only on insert.
    std::optional<StoredObject> existing = find(object.bucket, object.path);
    QSqlQuery q(m_db.connection());
    if (existing) {
        q.prepare(QStringLiteral("UPDATE storage_objects SET content_type = ?, cache_control = ?, size = ?,"
                                 " updated_at = ?, file = ? WHERE id = ?"));
        q.addBindValue(object.contentType);
        q.addBindValue(object.cacheControl);
        q.addBindValue(object.size);
        q.addBindValue(timestampText(now));
        q.addBindValue(object.file);
        q.addBindValue(existing->id);
        object.id = existing->id;
        object.ownerId = existing->ownerId;
        object.ownerSchoolId = existing->ownerSchoolId;
        object.createdAt = existing->createdAt;
    } else {
        // An id the caller supplied is kept. Empty owner fields are stored as NULL.
        if (object.id.isEmpty()) object.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        object.createdAt = now;
        q.prepare(QStringLiteral("INSERT INTO storage_objects (id, bucket, path, owner_id, owner_school_id,"
                                 " content_type, cache_control, size, created_at, updated_at, file)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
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
        q.addBindValue(object.file);
    }
    if (!q.exec()) fail(QStringLiteral("object write failed"), q);
    return existing;
}

std::optional<QByteArray> ObjectStore::read(const StoredObject& object) const {
    QFile file(filePath(object.bucket, object.file));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    // A short read, where fewer bytes arrive than the file's size, counts as unreadable.
    if (bytes.size() != file.size()) return std::nullopt;
    return bytes;
}

void ObjectStore::remove(const QList<StoredObject>& objects) {
    // An empty list opens no transaction. The rows go first, and the files only after the commit.
    if (objects.isEmpty()) return;
    m_db.transaction([&] { deleteRows(objects); });
    deleteFiles(objects);
}

QList<StoredObject> ObjectStore::removeSelected(const std::function<QList<StoredObject>()>& select) {
    QList<StoredObject> objects;
    m_db.transaction([&] {
        // select runs inside the transaction, so the rows it picks are exactly the ones deleted,
        // with no write in between. The removed objects are returned to the caller.
        objects = select();
        deleteRows(objects);
    });
    deleteFiles(objects);
    return objects;
}

void ObjectStore::deleteRows(const QList<StoredObject>& objects) {
    QSqlQuery q(m_db.connection());
    // One prepared statement is bound and run for each object, and any failure throws out of the
    // transaction.
    q.prepare(QStringLiteral("DELETE FROM storage_objects WHERE id = ?"));
    for (const StoredObject& o : objects) {
        q.addBindValue(o.id);
        if (!q.exec()) fail(QStringLiteral("object delete failed"), q);
    }
}

// After the commit: a file left behind by a crash here is never served (no row names it).
void ObjectStore::deleteFiles(const QList<StoredObject>& objects) {
    // The result of QFile::remove is ignored, and a file that survives is left for the sweep.
    for (const StoredObject& o : objects)
        QFile::remove(filePath(o.bucket, o.file));
}

} // namespace server
