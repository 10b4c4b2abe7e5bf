/*
 * Serves the storage routes. handle splits the request path into a bucket and an object key, sends
 * reads, uploads and deletes to Impl, and turns every StorageError thrown on the way into the
 * storage error body. Each route checks the bucket and normalises the key first. Uploads and
 * deletes then resolve the caller from its profile row and ask bucket_rules whether it may act.
 * Uploads also pass the size limits and the quotas before ObjectStore writes the bytes.
 * unnamedObjects and removeUnnamed compare the stored objects with the names the school's tables
 * hold.
 */
#include "storage/storage_api.h"

#include "storage/bucket_rules.h"
#include "storage/multipart_form.h"
#include "storage/object_key.h"
#include "storage/object_references.h"
#include "storage/storage_caller.h"
#include "storage/storage_error.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <exception>

namespace server {

namespace {

// Caps a delete request's list. It is checked before the caller is resolved, so an oversized list
// costs no profile lookup.
constexpr qsizetype maxRemovePrefixes = 1000;

// Every refusal leaves through this throw and handle catches it, so no caller continues after it
// and a switch case that calls it needs no break.
[[noreturn]] void refuse(StorageErrorKind kind, const QString& detail = {}) {
    throw StorageError{kind, detail};
}

// Header values go back out verbatim on reads, so only plain printable ASCII is stored.
bool isPrintableAscii(const QByteArray& value) {
    // Control characters, CR and LF among them, and every byte outside 0x20 to 0x7e fail the
    // check; an empty value passes.
    for (const char c : value)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

// What an upload carries once its body has been unpacked.
struct UploadContent {
    QByteArrayView bytes;
    QByteArray contentType;
    QByteArray cacheControl;
};

// A multipart cacheControl field holding only a number means seconds, so "3600" becomes
// "max-age=3600" while "public" stays as it is. An empty field is no number and stays empty, so
// the "no-cache" default applies later.
QByteArray cacheControlFromField(const QByteArray& field) {
    bool isNumber = false;
    field.toLongLong(&isNumber);
    return isNumber ? "max-age=" + field : field;
}

UploadContent unpackUpload(const ApiRequest& request) {
    UploadContent content;
    const QByteArray contentType = request.header("content-type").trimmed();
    content.cacheControl = request.header("cache-control").trimmed();

    const QByteArray boundary = multipartBoundary(contentType);
    // Without a multipart boundary the whole body is the object and the request's Content-Type is
    // its type. The defaults below fill in before validation, so an upload with no type is stored
    // as application/octet-stream.
    if (boundary.isEmpty()) {
        content.bytes = request.body;
        content.contentType = contentType;
    } else {
        const auto parts = parseMultipart(request.body, boundary);
        // A body that cannot be split into parts is refused here, before any part is looked at.
        if (!parts) refuse(StorageErrorKind::InvalidRequest, QStringLiteral("Malformed multipart body"));
        const MultipartPart* file = nullptr;
        // The object is the first part that has a file name or is not named metadata or
        // contentType. A cacheControl field without a file name sets the cache header instead, and
        // later candidate parts are ignored.
        for (const MultipartPart& part : *parts) {
            if (part.name == "cacheControl" && !part.hasFileName) {
                content.cacheControl = cacheControlFromField(part.body.toByteArray().trimmed());
            } else if (!file &&
                       (part.hasFileName || (part.name != "metadata" && part.name != "contentType"))) {
                file = &part;
            }
        }
        if (!file) refuse(StorageErrorKind::InvalidRequest, QStringLiteral("No file part in the form"));
        content.bytes = file->body;
        content.contentType = file->contentType.trimmed();
    }
    if (content.contentType.isEmpty()) content.contentType = "application/octet-stream";
    if (content.cacheControl.isEmpty()) content.cacheControl = "no-cache";

    // Stored type and cache values go back verbatim as headers on reads, so each must fit in 255
    // bytes and be printable ASCII. A type also needs a '/', so "text" alone is refused as
    // InvalidMimeType.
    if (content.contentType.size() > 255 || !isPrintableAscii(content.contentType) ||
        !content.contentType.contains('/'))
        refuse(StorageErrorKind::InvalidMimeType);
    if (content.cacheControl.size() > 255 || !isPrintableAscii(content.cacheControl))
        refuse(StorageErrorKind::InvalidRequest, QStringLiteral("Invalid Cache-Control header"));
    return content;
}

// Browsers may show these in place; anything else (HTML, SVG, scripts…) is only downloaded,
// so a stored file can never run as a page of this server.
bool isShownInline(const QString& contentType) {
    // Only the media type before any ';' counts, and case is ignored: "Image/PNG; charset=binary"
    // compares as "image/png".
    const QString type = contentType.section(u';', 0, 0).trimmed().toLower();
    return type == QLatin1String("image/jpeg") || type == QLatin1String("image/png") ||
           type == QLatin1String("image/gif") || type == QLatin1String("image/webp") ||
           type == QLatin1String("application/pdf");
}

QByteArray httpDate(const QDateTime& time) {
    // The C locale keeps day and month names in English whatever the system locale, as the HTTP
    // date format requires.
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}

QString requireKey(const QString& rawPath) {
    const auto key = normaliseObjectKey(rawPath);
    // The raw path goes into the error detail, which the InvalidKey answer echoes in its message.
    if (!key) refuse(StorageErrorKind::InvalidKey, rawPath);
    return *key;
}

// A new version's file is the name and a suffix of its own: the name must leave room for it.
QString requireStorableKey(const QString& rawPath) {
    const QString key = requireKey(rawPath);
    // Only the last segment is limited, and it is measured in UTF-8 bytes. With kMaxNameBytes at
    // 220, "a/" followed by 221 ASCII letters is refused, and so are 74 three-byte characters (222
    // bytes), while 73 of them (219 bytes) pass.
    if (key.section(u'/', -1).toUtf8().size() > ObjectStore::kMaxNameBytes)
        refuse(StorageErrorKind::NameTooLong);
    return key;
}

void requireBucket(const QString& bucket) {
    // Each route calls this first, so an unknown bucket answers NoSuchBucket whatever else is
    // wrong with the request.
    if (!bucket_rules::isBucket(bucket)) refuse(StorageErrorKind::NoSuchBucket);
}

} // namespace

// Holds the database, its own copy of the settings and an ObjectStore over settings.rootDir; the
// public methods forward to it.
struct StorageApi::Impl {
    Database& db;
    StorageSettings settings;
    ObjectStore store;

    ApiResponse upload(const ApiRequest& request, const QString& bucket, const QString& rawPath,
                       bool isUpdate);
    // The school's quota, and for a family account its own share and the staff's room.
    void requireRoom(const StorageCaller& caller, const std::optional<StoredObject>& existing, qint64 bytes);
    ApiResponse read(const QString& bucket, const QString& rawPath, bool withBody);
    ApiResponse remove(const ApiRequest& request, const QString& bucket);
};

StorageApi::StorageApi(Database& db, StorageSettings settings)
    : d(std::make_unique<Impl>(Impl{db, settings, ObjectStore(db, settings.rootDir)})) {}

StorageApi::~StorageApi() = default;

void StorageApi::ensureSchema() {
    d->store.ensureSchema();
}

void StorageApi::clearLeftovers() {
    d->store.clearLeftovers();
}

ApiResponse StorageApi::handle(const ApiRequest& request) {
    // Built before the try so the std::exception branch can log which route failed.
    const QString route = QString::fromLatin1(request.method) + u':' + request.path;
    try {
        QString path = request.path;
        // GET "/object/public/avatars/a/b.jpg" becomes "public/avatars/a/b.jpg", then
        // "avatars/a/b.jpg" once the read prefix is stripped, giving bucket "avatars" and key
        // "a/b.jpg".
        if (path.startsWith(u'/')) path.remove(0, 1);
        if (!path.startsWith(QLatin1String("object/"))) refuse(StorageErrorKind::RouteNotFound, route);
        path.remove(0, 7);

        const bool isRead = request.method == "GET" || request.method == "HEAD";
        if (isRead) {
            // object/public/<bucket>/<path>; the signed-in forms read the same public objects.
            for (const QLatin1String prefix : {QLatin1String("public/"), QLatin1String("authenticated/")}) {
                if (path.startsWith(prefix)) {
                    path.remove(0, prefix.size());
                    break;
                }
            }
        }
        // With no slash, the whole rest is the bucket and there is no key, which only DELETE
        // accepts. Reads and uploads need a slash after the bucket.
        const qsizetype slash = path.indexOf(u'/');
        const QString bucket = slash < 0 ? path : path.left(slash);
        const QString objectPath = slash < 0 ? QString() : path.mid(slash + 1);
        if (bucket.isEmpty()) refuse(StorageErrorKind::RouteNotFound, route);

        // HEAD runs the same read without loading the bytes. PUT is an update that needs an
        // existing object; POST creates one unless upsert is asked for.
        if (isRead && slash >= 0) return d->read(bucket, objectPath, request.method == "GET");
        if ((request.method == "POST" || request.method == "PUT") && slash >= 0)
            return d->upload(request, bucket, objectPath, request.method == "PUT");
        if (request.method == "DELETE" && slash < 0) return d->remove(request, bucket);
        // Any other method or path shape, such as DELETE with a key, answers RouteNotFound.
        refuse(StorageErrorKind::RouteNotFound, route);
    } catch (const StorageError& error) {
        return storageErrorResponse(error);
    } catch (const std::exception& error) {
        qWarning().noquote() << "storage:" << route << "failed:" << error.what();
        return storageErrorResponse({StorageErrorKind::Internal, {}});
    }
}

ApiResponse StorageApi::Impl::upload(const ApiRequest& request, const QString& bucket, const QString& rawPath,
                                     bool isUpdate) {
    // The checks run cheapest first: bucket, key and body, then the caller's profile and
    // permission, then size, and only then the lookup of an existing object.
    requireBucket(bucket);
    const QString key = requireStorableKey(rawPath);
    const UploadContent content = unpackUpload(request);

    const StorageCaller caller = resolveStorageCaller(db, request.caller);
    const auto objectClass = bucket_rules::classify(bucket, key);
    if (!objectClass || !bucket_rules::mayUpload(caller, *objectClass))
        refuse(StorageErrorKind::AccessDenied);
    // Both limits apply. A bucket named in maxObjectBytesPerBucket gets its own bound but never
    // more than maxObjectBytes, and any other bucket falls back to maxObjectBytes alone.
    if (content.bytes.size() > settings.maxObjectBytes ||
        content.bytes.size() > settings.maxObjectBytesPerBucket.value(bucket, settings.maxObjectBytes))
        refuse(StorageErrorKind::EntityTooLarge);

    const std::optional<StoredObject> existing = store.find(bucket, key);
    // Room is checked before the overwrite rules, with existing passed in, so an overwrite counts
    // only as the difference in size.
    requireRoom(caller, existing, content.bytes.size());
    if (existing) {
        // A POST replaces an existing object only with the header x-upsert: true (any case,
        // surrounding spaces ignored); PUT always may.
        const bool upsert = isUpdate || request.header("x-upsert").trimmed().toLower() == "true";
        if (!upsert) refuse(StorageErrorKind::Duplicate);
        // Never and Denied both refuse, but as Duplicate and AccessDenied respectively, so a
        // client can tell a write-once object from one it may not touch.
        switch (
            bucket_rules::mayOverwrite(caller, *objectClass, {existing->ownerId, existing->ownerSchoolId})) {
        case bucket_rules::Overwrite::Allowed:
            break;
        case bucket_rules::Overwrite::Never:
            refuse(StorageErrorKind::Duplicate);
        case bucket_rules::Overwrite::Denied:
            refuse(StorageErrorKind::AccessDenied);
        }
    } else if (isUpdate) {
        refuse(StorageErrorKind::NoSuchKey);
    }

    // The id is left empty, so put gives a new object a fresh id and keeps the existing one's id,
    // owner and creation time. The owner set here therefore counts only for a new object, and the
    // answer reports the id put returns.
    StoredObject object;
    object.bucket = bucket;
    object.path = key;
    object.ownerId = caller.userId;
    object.ownerSchoolId = caller.schoolId;
    object.contentType = QString::fromLatin1(content.contentType);
    object.cacheControl = QString::fromLatin1(content.cacheControl);
    const StoredObject stored = store.put(object, content.bytes);
    return ApiResponse::json(
        200, QJsonObject{{QStringLiteral("Key"), bucket + u'/' + key}, {QStringLiteral("Id"), stored.id}});
}

void StorageApi::Impl::requireRoom(const StorageCaller& caller, const std::optional<StoredObject>& existing,
                                   qint64 bytes) {
    // A caller with no school, such as the service key or a user without a profile, is never
    // bounded.
    if (caller.schoolId.isEmpty()) return;
    const bool family = caller.role == QLatin1String("PARENT") || caller.role == QLatin1String("DELEGATE");
    // Family accounts are PARENT and DELEGATE, and their share counts everything the user owns.
    // With a 100 MB share, 95 MB owned and a 10 MB upload replacing one of their own 8 MB objects,
    // 95 - 8 + 10 = 97 fits.
    if (family && settings.familyShareBytes > 0) {
        // An overwrite gives back what the version it replaces took, when it counted for this account.
        const qint64 replaced = existing && existing->ownerId == caller.userId ? existing->size : 0;
        if (store.ownerBytes(caller.userId) - replaced + bytes > settings.familyShareBytes)
            refuse(StorageErrorKind::ShareExceeded);
    }
    if (settings.schoolQuotaBytes <= 0) return;
    // An overwritten object gives back its size only when it is counted under the caller's school;
    // otherwise the school's total is taken to grow by the whole upload.
    const qint64 replaced = existing && existing->ownerSchoolId == caller.schoolId ? existing->size : 0;
    // However many families upload, the staff's documents, logos and diary photos still find room.
    const qint64 bound =
        family ? settings.schoolQuotaBytes - settings.schoolQuotaBytes / 10 : settings.schoolQuotaBytes;
    // Families stop at nine tenths of the quota and everyone else at the whole of it. With a quota
    // of 1000 bytes and 850 used, a family's new 60-byte object (910 > 900) is refused, while an
    // educator's passes (910 ≤ 1000).
    if (store.schoolBytes(caller.schoolId) - replaced + bytes > bound)
        refuse(StorageErrorKind::QuotaExceeded);
}

QList<StoredObject> StorageApi::unnamedObjects(const QDateTime& settledBefore) {
    // The age cut runs first, so the names are read only when some object is old enough, and then
    // once for all of them.
    QList<StoredObject> settled = d->store.writtenBefore(settledBefore);
    if (settled.isEmpty()) return {};
    const ObjectNames names = ObjectNames::read(d->db);
    // An object stays in the list only when no name in the school's tables points at its bucket
    // and path.
    settled.removeIf([&](const StoredObject& o) { return names.names(o.bucket, o.path); });
    return settled;
}

QList<StoredObject> StorageApi::removeUnnamed(const QDateTime& settledBefore) {
    // unnamedObjects runs as removeSelected's selector inside its deleting transaction, so the
    // choice and the deletion see the same rows.
    return d->store.removeSelected([&] { return unnamedObjects(settledBefore); });
}

ApiResponse StorageApi::Impl::read(const QString& bucket, const QString& rawPath, bool withBody) {
    requireBucket(bucket);
    const QString key = requireKey(rawPath);
    const std::optional<StoredObject> object = store.find(bucket, key);
    // No caller check happens on reads: any object of an existing bucket is served.
    if (!object) refuse(StorageErrorKind::NoSuchKey);

    ApiResponse response;
    response.status = 200;
    // HEAD skips reading the file, so it answers 200 with headers even when the bytes are gone.
    // GET logs a missing file and answers NoSuchKey.
    if (withBody) {
        std::optional<QByteArray> bytes = store.read(*object);
        if (!bytes) {
            qWarning().noquote() << "storage: file missing for" << bucket + u'/' + key;
            refuse(StorageErrorKind::NoSuchKey);
        }
        response.body = std::move(*bytes);
    }
    // nosniff keeps browsers from guessing a type other than the stored one. last-modified is the
    // time of the last version.
    response.headers = {
        {"content-type", object->contentType.toLatin1()},
        {"cache-control", object->cacheControl.toLatin1()},
        {"x-content-type-options", "nosniff"},
        {"last-modified", httpDate(object->updatedAt)},
    };
    // Every type isShownInline does not list, text/html for one, gets content-disposition:
    // attachment and is downloaded rather than shown.
    if (!isShownInline(object->contentType))
        response.headers.append({QByteArrayLiteral("content-disposition"), QByteArrayLiteral("attachment")});
    return response;
}

ApiResponse StorageApi::Impl::remove(const ApiRequest& request, const QString& bucket) {
    requireBucket(bucket);
    // A body that is not JSON gives a null document with an empty object(), so it fails the same
    // check as a missing or non-array prefixes.
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    const QJsonValue prefixes = document.object().value(QStringLiteral("prefixes"));
    if (!document.isObject() || !prefixes.isArray())
        refuse(StorageErrorKind::InvalidRequest, QStringLiteral("body/prefixes must be array"));
    if (prefixes.toArray().size() > maxRemovePrefixes)
        refuse(StorageErrorKind::InvalidRequest,
               QStringLiteral("body/prefixes must NOT have more than 1000 items"));

    const StorageCaller caller = resolveStorageCaller(db, request.caller);
    QList<StoredObject> removable;
    QSet<QString> seen;
    // Each entry is looked up as an exact key, not as a prefix of keys.
    for (const QJsonValue& prefix : prefixes.toArray()) {
        if (!prefix.isString())
            refuse(StorageErrorKind::InvalidRequest,
                   QStringLiteral("body/prefixes must be array of strings"));
        // A name that could never have been stored, or that the caller may not remove, is simply absent.
        const auto key = normaliseObjectKey(prefix.toString());
        // Entries that normalise to the same key count once, so no object is listed or removed
        // twice.
        if (!key || seen.contains(*key)) continue;
        seen.insert(*key);
        const auto objectClass = bucket_rules::classify(bucket, *key);
        if (!objectClass) continue;
        std::optional<StoredObject> object = store.find(bucket, *key);
        // Missing objects and ones the caller may not remove are skipped without error, and the
        // answer lists only the rest.
        if (object && bucket_rules::mayRemove(caller, *objectClass, {object->ownerId, object->ownerSchoolId}))
            removable.append(std::move(*object));
    }
    // One call deletes all chosen rows in a single transaction and then their files. The answer is
    // built from the records found before removal.
    store.remove(removable);

    QJsonArray removed;
    for (const StoredObject& object : removable)
        removed.append(object.toJson());
    return ApiResponse::json(200, removed);
}

} // namespace server
