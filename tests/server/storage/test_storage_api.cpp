/*
 * Drives the storage API directly, with no network server, over an in-memory database and a
 * temporary folder that init builds fresh for each test and data row and cleanup tears down.
 * Profiles of two schools are seeded through the data API. Each test then sends requests through
 * call and its wrappers and checks the status, the JSON error body, the rows counted by storedRows
 * and the files left under the storage root. Covered are upload rules per bucket and role,
 * overwrites, key checks, removal, size limits, served headers, disk failures, start-up sweeping
 * of stray files and a large round trip.
 */
#include "core/account_directory.h"
#include "core/database.h"
#include "rest/rest_api.h"
#include "storage/storage_api.h"
#include "test_registry.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using server::ApiRequest;
using server::ApiResponse;
using server::Caller;

namespace {

// This is the upload size limit given to the StorageApi built in init. sizeLimit uploads exactly
// this many bytes (65536) and then one more. Tests that need bigger objects build their own
// StorageApi.
constexpr qint64 testMaxBytes = 64 * 1024;

// Users of two schools; "anon" and "ghost" (signed in, no profile) have no row.
struct Profile {
    const char* id;
    const char* school;
    const char* role;
    // pending is the only profile with false here. It shows that an unapproved admin is refused
    // just like a caller with no profile.
    bool approved;
};
// init posts these as JSON rows. Each id doubles as the user id that callerFor gives a caller, so
// a test names a caller by its profile id.
constexpr Profile profiles[] = {
    {"admin1", "S1", "ADMIN", true},       {"edu1", "S1", "EDUCATOR", true},
    {"parent1", "S1", "PARENT", true},     {"parent2", "S1", "PARENT", true},
    {"delegate1", "S1", "DELEGATE", true}, {"pending", "S1", "ADMIN", false},
    {"admin2", "S2", "ADMIN", true},       {"edu2", "S2", "EDUCATOR", true},
};

// RestApi needs an AccountDirectory, but init only seeds profiles through it, so deleting an
// account does nothing here.
struct NoAccounts : server::AccountDirectory {
    void deleteAccount(const QString&) override {}
};

// Finds a header by lowering each stored key, so name must be passed in lower case. The first
// match wins. An absent header gives an empty array, which tests compare against to mean "not
// sent".
QByteArray header(const ApiResponse& response, const QByteArray& name) {
    for (const auto& [key, value] : response.headers)
        if (key.toLower() == name) return value;
    return {};
}

// An empty or non-JSON body yields an empty object, so any value lookup on it turns into an empty
// string.
QJsonObject jsonObject(const ApiResponse& response) {
    return QJsonDocument::fromJson(response.body).object();
}

// "" for success (HTTP 200), else the error body's statusCode.
QString outcome(const ApiResponse& response) {
    // This returns the statusCode field, not the HTTP status. A denied upload is sent as HTTP 400
    // carrying statusCode "403", so outcome gives "403" for it.
    if (response.status == 200) return {};
    return jsonObject(response).value(u"statusCode"_s).toString();
}

} // namespace

class StorageApiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<server::Database> m_db;
    std::unique_ptr<server::StorageApi> m_api;

    // Every StorageApi here gets this storage root. It sits inside the temporary folder that
    // filesOnDisk walks.
    QString rootDir() const { return m_dir->path() + u"/storage"_s; }

    // Maps a test's caller name to a Caller. "service" gets the service role, "anon" stays
    // default-constructed with no user id, and any other name becomes an authenticated user with
    // that id whether or not a profile exists. That is how "ghost" is signed in without a row.
    static Caller callerFor(const QString& who) {
        Caller caller;
        if (who == u"service") {
            caller.role = Caller::Role::Service;
        } else if (who != u"anon") {
            caller.role = Caller::Role::Authenticated;
            caller.userId = who;
        }
        return caller;
    }

    // Builds an ApiRequest whose path is relative to the storage API, for example
    // "object/avatars/child_1.jpg", and hands it straight to m_api->handle. Routing, rules and
    // errors are therefore seen exactly as the handler returns them.
    ApiResponse call(const QByteArray& method, const QString& path, const QString& who,
                     const QByteArray& body = {}, server::HeaderList headers = {}) {
        ApiRequest request;
        request.method = method;
        request.path = path;
        request.headers = std::move(headers);
        request.body = body;
        request.caller = callerFor(who);
        return m_api->handle(request);
    }

    // Sends a raw upload of bytes to bucket/path. cache-control is always max-age=3600, which
    // reads echo back, and x-upsert is sent explicitly as "true" or "false". Passing "PUT" as the
    // method turns the request into an update.
    ApiResponse upload(const QString& who, const QString& bucket, const QString& path,
                       const QByteArray& bytes, const QByteArray& contentType = "application/octet-stream",
                       bool upsert = false, const QByteArray& method = "POST") {
        return call(method, u"object/"_s + bucket + u'/' + path, who, bytes,
                    {{"content-type", contentType},
                     {"cache-control", "max-age=3600"},
                     {"x-upsert", upsert ? "true" : "false"}});
    }

    // Reads through the public route as an anonymous caller, so it shows whether an object exists
    // no matter who wrote it: 200 with the bytes, or 400 with an error body.
    ApiResponse publicGet(const QString& bucket, const QString& path) {
        return call("GET", u"object/public/"_s + bucket + u'/' + path, u"anon"_s);
    }

    // Sends the body a remove expects: a JSON object whose "prefixes" array lists object names
    // within the bucket.
    ApiResponse removeAs(const QString& who, const QString& bucket, const QStringList& names) {
        const QJsonObject body{{u"prefixes"_s, QJsonArray::fromStringList(names)}};
        return call("DELETE", u"object/"_s + bucket, who, QJsonDocument(body).toJson(),
                    {{"content-type", "application/json"}});
    }

    // Counts rows across all buckets. -1 means the query itself failed, so it can never match an
    // expected 0 or 1.
    int storedRows() {
        QSqlQuery query(m_db->connection());
        if (!query.exec(u"SELECT COUNT(*) FROM storage_objects"_s) || !query.next()) return -1;
        return query.value(0).toInt();
    }

    // The files on disk holding versions of `key` (the one its row names, and any left behind).
    QStringList versionFiles(const QString& bucket, const QString& key) const {
        // A version file sits beside the key's path and is named after it. For logo_S1.png that is
        // either logo_S1.png itself or logo_S1.png.<anything>.v, such as
        // logo_S1.png.0123456789abcdef0123456789abcdef.v.
        const QFileInfo object(rootDir() + u'/' + bucket + u'/' + key);
        QStringList files;
        for (const QFileInfo& file : QDir(object.path()).entryInfoList(QDir::Files | QDir::Hidden))
            if (file.fileName() == object.fileName() ||
                (file.fileName().startsWith(object.fileName() + u'.') && file.fileName().endsWith(u".v"_s)))
                files.append(file.filePath());
        return files;
    }

    // Every file below the temporary folder (the database is in memory), relative to it.
    QStringList filesOnDisk() const {
        QStringList files;
        // Hidden is included so that even a stray dot file would break a comparison with an empty
        // list.
        QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(m_dir->path()).relativeFilePath(it.next()));
        // Sorted so the list compares equal to an expected list whatever order the directory
        // gives.
        files.sort();
        return files;
    }

private Q_SLOTS:
    // Qt runs init before each test function and each of its data rows, so every row starts with
    // an empty store and freshly seeded profiles.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_db = std::make_unique<server::Database>();
        // ":memory:" keeps the database off disk, so filesOnDisk sees only storage files.
        m_db->open(u":memory:"_s);
        // Profiles are written through the data API, so they look exactly as the server keeps them.
        NoAccounts accounts;
        // The data API's schema must exist before profiles can be posted to it.
        server::RestApi rest(*m_db, accounts);
        rest.ensureSchema();
        QJsonArray rows;
        for (const Profile& p : profiles) {
            const QString id = QString::fromLatin1(p.id);
            rows.append(QJsonObject{{u"id"_s, id},
                                    {u"school_id"_s, QString::fromLatin1(p.school)},
                                    {u"first_name"_s, u"Nome"_s},
                                    {u"last_name"_s, u"Cognome"_s},
                                    {u"email"_s, id + u"@example.it"_s},
                                    {u"role"_s, QString::fromLatin1(p.role)},
                                    {u"is_approved"_s, p.approved}});
        }
        ApiRequest seed;
        seed.method = "POST";
        seed.path = u"profiles"_s;
        seed.headers = {{"content-type", "application/json"}};
        seed.body = QJsonDocument(rows).toJson();
        // The seed runs with the service role. Any status other than 201 fails with the response
        // body as the message.
        seed.caller.role = Caller::Role::Service;
        const ApiResponse seeded = rest.handle(seed);
        QVERIFY2(seeded.status == 201, seeded.body.constData());
        // Built only after the profiles exist, because the upload rules tested below depend on
        // each caller's role, school and approval.
        m_api = std::make_unique<server::StorageApi>(*m_db, server::StorageSettings{rootDir(), testMaxBytes});
        m_api->ensureSchema();
    }

    // m_api was built over *m_db and a folder inside m_dir, so it is released first. The database
    // goes next, then the temporary folder, which deletes all stored files.
    void cleanup() {
        m_api.reset();
        m_db.reset();
        m_dir.reset();
    }

    void rawUploadRoundTrip() {
        const QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n\0binary", 17) + QByteArray(3000, 'x');
        const ApiResponse up =
            upload(u"admin1"_s, u"school_logos"_s, u"S1_1740990000000.jpg"_s, bytes, "image/png");
        // A raw body is stored as it is. Key echoes bucket/path, and Id is a non-empty identifier
        // that overwrite compares across versions.
        QCOMPARE(up.status, 200);
        QCOMPARE(jsonObject(up).value(u"Key"_s).toString(), u"school_logos/S1_1740990000000.jpg"_s);
        QVERIFY(!jsonObject(up).value(u"Id"_s).toString().isEmpty());

        const ApiResponse got = publicGet(u"school_logos"_s, u"S1_1740990000000.jpg"_s);
        QCOMPARE(got.status, 200);
        QCOMPARE(got.body, bytes);
        // The type and cache-control come back from the upload's own headers, and nosniff is added
        // on the read.
        QCOMPARE(header(got, "content-type"), "image/png");
        QCOMPARE(header(got, "cache-control"), "max-age=3600");
        QCOMPARE(header(got, "x-content-type-options"), "nosniff");
        // Exactly one version file exists and it holds all the bytes, nothing cut or padded.
        const QStringList files = versionFiles(u"school_logos"_s, u"S1_1740990000000.jpg"_s);
        QCOMPARE(files.size(), 1);
        QCOMPARE(QFile(files.first()).size(), bytes.size());

        // HEAD answers like GET, with the stored headers but an empty body.
        const ApiResponse head =
            call("HEAD", u"object/public/school_logos/S1_1740990000000.jpg"_s, u"anon"_s);
        QCOMPARE(head.status, 200);
        QVERIFY(head.body.isEmpty());
        QCOMPARE(header(head, "content-type"), "image/png");
    }

    void multipartUploadRoundTrip() {
        // The file itself contains a line starting with two dashes, so only the real boundary may
        // end the part.
        const QByteArray file = "%PDF-1.4\r\n--not-the-boundary\r\nbody";
        // The first part is a plain field named cacheControl, and its value 600 is served back as
        // max-age=600. The file part's filename contains a semicolon, and its Content-Type becomes
        // the object's type.
        const QByteArray body = "--XyZ\r\n"
                                "Content-Disposition: form-data; name=\"cacheControl\"\r\n\r\n"
                                "600\r\n"
                                "--XyZ\r\n"
                                "Content-Disposition: form-data; name=\"\"; filename=\"a;b.pdf\"\r\n"
                                "Content-Type: application/pdf\r\n\r\n" +
                                file + "\r\n--XyZ--\r\n";
        const ApiResponse up = call("POST", u"object/documents/S1/1740990000000.pdf"_s, u"edu1"_s, body,
                                    {{"content-type", "multipart/form-data; boundary=XyZ"}});
        QCOMPARE(up.status, 200);

        const ApiResponse got = publicGet(u"documents"_s, u"S1/1740990000000.pdf"_s);
        QCOMPARE(got.body, file);
        QCOMPARE(header(got, "content-type"), "application/pdf");
        QCOMPARE(header(got, "cache-control"), "max-age=600");

        // The body ends with "\r\n--XyZ--\r\n", 11 bytes. Cutting 10 leaves only a lone CR after
        // the file, so there is no closing delimiter and the request is refused with
        // InvalidRequest.
        const ApiResponse broken =
            call("POST", u"object/documents/S1/1740990000001.pdf"_s, u"edu1"_s, body.left(body.size() - 10),
                 {{"content-type", "multipart/form-data; boundary=XyZ"}});
        QCOMPARE(outcome(broken), u"400"_s);
        QCOMPARE(jsonObject(broken).value(u"code"_s).toString(), u"InvalidRequest"_s);
    }

    // Who may upload where: bucket patterns, roles and the caller's school.
    void uploadRules_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QString>("path");
        // expected is "" when the upload must succeed. Otherwise it is the statusCode the error
        // body must carry.
        QTest::addColumn<QString>("expected");

        const QString ok;
        const QString denied = u"403"_s;
        // Diary media goes under activities/<school>/ and may be written by educators and admins,
        // but not by parents.
        QTest::newRow("educator diary photo")
            << u"edu1"_s << u"daily_events_media"_s << u"activities/S1/ev_1_1740990000000.jpg"_s << ok;
        QTest::newRow("admin diary video")
            << u"admin1"_s << u"daily_events_media"_s << u"activities/S1/ev1_1740990000000.mp4"_s << ok;
        QTest::newRow("parent diary photo")
            << u"parent1"_s << u"daily_events_media"_s << u"activities/S1/ev1_1.jpg"_s << denied;
        QTest::newRow("diary photo outside activities")
            << u"edu1"_s << u"daily_events_media"_s << u"S1/ev1_1.jpg"_s << denied;
        // In documents an object name must be digits (a time) with a lower-case extension, so both
        // 17.PDF and report.pdf are refused.
        QTest::newRow("upper-case extension") << u"edu1"_s << u"documents"_s << u"S1/17.PDF"_s << denied;
        QTest::newRow("name not a time") << u"edu1"_s << u"documents"_s << u"S1/report.pdf"_s << denied;
        QTest::newRow("educator attachment") << u"edu1"_s << u"documents"_s << u"S1/17.docx"_s << ok;
        QTest::newRow("parent attachment") << u"parent1"_s << u"documents"_s << u"S1/17.pdf"_s << denied;
        QTest::newRow("educator school document")
            << u"edu1"_s << u"school_documents"_s << u"S1/17.pdf"_s << ok;
        // Invoices live under <school>/invoices/ with an inv_ name and .pdf. Only admins write
        // them, while educators may write the rest of school_documents.
        QTest::newRow("educator invoice")
            << u"edu1"_s << u"school_documents"_s << u"S1/invoices/inv_fee1_17.pdf"_s << denied;
        QTest::newRow("admin invoice")
            << u"admin1"_s << u"school_documents"_s << u"S1/invoices/inv_fee1_17.pdf"_s << ok;
        QTest::newRow("invoice not pdf")
            << u"admin1"_s << u"school_documents"_s << u"S1/invoices/inv_fee1_17.jpg"_s << denied;
        // Parents write submissions. Delegates are refused, though they belong to the same school.
        QTest::newRow("parent submission")
            << u"parent1"_s << u"document_submissions"_s << u"S1/17.pdf"_s << ok;
        QTest::newRow("delegate submission")
            << u"delegate1"_s << u"document_submissions"_s << u"S1/17.pdf"_s << denied;
        // In avatars, parents write child_<digits>.jpg and admins write logo_<school>.png. Each
        // role is refused the other's pattern, and the wrong extension is refused too.
        QTest::newRow("parent child photo") << u"parent1"_s << u"avatars"_s << u"child_17.jpg"_s << ok;
        // New uploads carry a random part after the time: 32 lower-case hex digits, nothing else.
        const QString random = u"0123456789abcdef0123456789abcdef"_s;
        // The random part follows the time after one more underscore. The rows below refuse it
        // with 31 digits or with upper-case hex.
        QTest::newRow("child photo with a random part")
            << u"parent1"_s << u"avatars"_s << u"child_17_"_s + random + u".jpg"_s << ok;
        QTest::newRow("returned document with a random part")
            << u"parent1"_s << u"document_submissions"_s << u"S1/17_"_s + random + u".pdf"_s << ok;
        QTest::newRow("invoice with a random part")
            << u"admin1"_s << u"school_documents"_s << u"S1/invoices/inv_fee1_17_"_s + random + u".pdf"_s
            << ok;
        QTest::newRow("diary photo with a random part")
            << u"edu1"_s << u"daily_events_media"_s << u"activities/S1/ev_1_17_"_s + random + u".jpg"_s << ok;
        QTest::newRow("random part too short")
            << u"parent1"_s << u"avatars"_s << u"child_17_"_s + random.left(31) + u".jpg"_s << denied;
        QTest::newRow("random part in capitals")
            << u"parent1"_s << u"avatars"_s << u"child_17_"_s + random.toUpper() + u".jpg"_s << denied;
        QTest::newRow("educator child photo") << u"edu1"_s << u"avatars"_s << u"child_17.jpg"_s << denied;
        QTest::newRow("child photo not jpg") << u"parent1"_s << u"avatars"_s << u"child_17.png"_s << denied;
        QTest::newRow("admin setup logo") << u"admin1"_s << u"avatars"_s << u"logo_S1.png"_s << ok;
        QTest::newRow("parent setup logo") << u"parent1"_s << u"avatars"_s << u"logo_S1.png"_s << denied;
        QTest::newRow("admin school logo") << u"admin1"_s << u"school_logos"_s << u"S1_17.jpg"_s << ok;
        QTest::newRow("educator school logo") << u"edu1"_s << u"school_logos"_s << u"S1_17.jpg"_s << denied;
        // The service role passes every rule, even for school S9, which has no profile.
        QTest::newRow("service key") << u"service"_s << u"documents"_s << u"S9/17.pdf"_s << ok;
        // The school named by the path must be the caller's own.
        QTest::newRow("other school folder") << u"edu1"_s << u"documents"_s << u"S2/17.pdf"_s << denied;
        QTest::newRow("other school diary")
            << u"edu1"_s << u"daily_events_media"_s << u"activities/S2/ev1_17.jpg"_s << denied;
        QTest::newRow("other school invoice")
            << u"admin1"_s << u"school_documents"_s << u"S2/invoices/inv_f_17.pdf"_s << denied;
        QTest::newRow("other school setup logo") << u"admin1"_s << u"avatars"_s << u"logo_S2.png"_s << denied;
        QTest::newRow("other school logo") << u"admin1"_s << u"school_logos"_s << u"S2_17.jpg"_s << denied;
        // S1_S2_17.jpg starts with admin1's school but names S2 after it, so a name that merely
        // starts with the caller's school id is not enough.
        QTest::newRow("school id as logo prefix")
            << u"admin1"_s << u"school_logos"_s << u"S1_S2_17.jpg"_s << denied;
        // Callers without an approved profile write nothing.
        QTest::newRow("anonymous") << u"anon"_s << u"avatars"_s << u"child_17.jpg"_s << denied;
        QTest::newRow("no profile") << u"ghost"_s << u"avatars"_s << u"child_17.jpg"_s << denied;
        QTest::newRow("unapproved admin") << u"pending"_s << u"school_logos"_s << u"S1_17.jpg"_s << denied;
        // An unknown bucket gives statusCode "404" in the body, not a denial.
        QTest::newRow("unknown bucket") << u"admin1"_s << u"secrets"_s << u"S1/17.pdf"_s << u"404"_s;
    }
    void uploadRules() {
        QFETCH(QString, who);
        QFETCH(QString, bucket);
        QFETCH(QString, path);
        QFETCH(QString, expected);

        // Every row sends the same five-byte body, so only the caller, bucket and path decide the
        // outcome.
        const ApiResponse response = upload(who, bucket, path, "bytes");
        QCOMPARE(outcome(response), expected);
        if (expected == u"403") {
            // A denial is sent as HTTP 400 with statusCode "403" and the same row-level-security
            // message, whichever rule refused it.
            QCOMPARE(response.status, 400);
            QCOMPARE(jsonObject(response),
                     (QJsonObject{{u"statusCode"_s, u"403"_s},
                                  {u"code"_s, u"AccessDenied"_s},
                                  {u"error"_s, u"Unauthorized"_s},
                                  {u"message"_s, u"new row violates row-level security policy"_s}}));
        }
        // The read and the row count confirm that a refused upload left nothing behind: 400 and
        // zero rows, against 200 and one row on success.
        QCOMPARE(publicGet(bucket, path).status, expected.isEmpty() ? 200 : 400);
        QCOMPARE(storedRows(), expected.isEmpty() ? 1 : 0);
    }

    // creator uploads first. second then writes the same path with the given upsert flag and
    // method, and expected is the outcome of that second write.
    void overwrite_data() {
        QTest::addColumn<QString>("creator");
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("upsert");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("expected");

        // Without upsert, a POST to an existing path conflicts with 409.
        QTest::newRow("same path without upsert") << u"parent1"_s << u"avatars"_s << u"child_1.jpg"_s
                                                  << u"parent1"_s << false << QByteArray("POST") << u"409"_s;
        QTest::newRow("creator with upsert") << u"parent1"_s << u"avatars"_s << u"child_1.jpg"_s
                                             << u"parent1"_s << true << QByteArray("POST") << QString();
        // With upsert, the admin of the object's school may replace a parent's photo, but another
        // parent or another school's admin may not.
        QTest::newRow("admin of the school with upsert")
            << u"parent1"_s << u"avatars"_s << u"child_1.jpg"_s << u"admin1"_s << true << QByteArray("POST")
            << QString();
        QTest::newRow("another parent with upsert") << u"parent1"_s << u"avatars"_s << u"child_1.jpg"_s
                                                    << u"parent2"_s << true << QByteArray("POST") << u"403"_s;
        QTest::newRow("admin of another school") << u"parent1"_s << u"avatars"_s << u"child_1.jpg"_s
                                                 << u"admin2"_s << true << QByteArray("POST") << u"403"_s;
        QTest::newRow("another educator of the school")
            << u"edu1"_s << u"documents"_s << u"S1/1.pdf"_s << u"admin1"_s << true << QByteArray("POST")
            << QString();
        QTest::newRow("educator over another's document")
            << u"admin1"_s << u"documents"_s << u"S1/1.pdf"_s << u"edu1"_s << true << QByteArray("POST")
            << u"403"_s;
        // An invoice cannot be replaced even by its creator with upsert; it conflicts with 409 as
        // if upsert were false.
        QTest::newRow("invoice by its creator")
            << u"admin1"_s << u"school_documents"_s << u"S1/invoices/inv_f1_1.pdf"_s << u"admin1"_s << true
            << QByteArray("POST") << u"409"_s;
        // A PUT replaces an existing object without x-upsert, and another parent is still refused.
        QTest::newRow("update by creator") << u"parent1"_s << u"avatars"_s << u"child_1.jpg"_s << u"parent1"_s
                                           << false << QByteArray("PUT") << QString();
        QTest::newRow("update by another parent") << u"parent1"_s << u"avatars"_s << u"child_1.jpg"_s
                                                  << u"parent2"_s << false << QByteArray("PUT") << u"403"_s;
    }
    void overwrite() {
        QFETCH(QString, creator);
        QFETCH(QString, bucket);
        QFETCH(QString, path);
        QFETCH(QString, second);
        QFETCH(bool, upsert);
        QFETCH(QByteArray, method);
        QFETCH(QString, expected);

        // The second version differs from the first in both bytes and type, so the read shows
        // which one is served.
        const ApiResponse first = upload(creator, bucket, path, "first", "image/jpeg");
        QCOMPARE(first.status, 200);
        const ApiResponse again = upload(second, bucket, path, "second version", "image/png", upsert, method);
        QCOMPARE(outcome(again), expected);

        const ApiResponse got = publicGet(bucket, path);
        QCOMPARE(got.body, expected.isEmpty() ? QByteArray("second version") : QByteArray("first"));
        QCOMPARE(header(got, "content-type"), expected.isEmpty() ? "image/png" : "image/jpeg");
        // A successful overwrite keeps the object's Id and its single row; only the bytes and the
        // type change.
        if (expected.isEmpty())
            QCOMPARE(jsonObject(again).value(u"Id"_s),
                     jsonObject(first).value(u"Id"_s)); // same object, new bytes
        QCOMPARE(storedRows(), 1);
    }

    // An update never creates: a PUT to a path with no object gives 404 NoSuchKey and writes no
    // row.
    void updateOfMissingObject() {
        const ApiResponse response =
            upload(u"parent1"_s, u"avatars"_s, u"child_1.jpg"_s, "x", "image/jpeg", false, "PUT");
        QCOMPARE(outcome(response), u"404"_s);
        QCOMPARE(jsonObject(response).value(u"code"_s).toString(), u"NoSuchKey"_s);
        QCOMPARE(storedRows(), 0);
    }

    void normalisesPaths_data() {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("stored");

        // Repeated and trailing slashes are dropped, so "S1//17.pdf" and "S1/17.pdf//" are both
        // stored and reported as "S1/17.pdf".
        QTest::newRow("repeated slashes") << u"S1//17.pdf"_s << u"S1/17.pdf"_s;
        QTest::newRow("trailing slashes") << u"S1/17.pdf//"_s << u"S1/17.pdf"_s;
    }
    void normalisesPaths() {
        QFETCH(QString, sent);
        QFETCH(QString, stored);
        const ApiResponse response = upload(u"edu1"_s, u"documents"_s, sent, "x");
        QCOMPARE(response.status, 200);
        QCOMPARE(jsonObject(response).value(u"Key"_s).toString(), u"documents/"_s + stored);
        QCOMPARE(publicGet(u"documents"_s, stored).body, "x");
        // A read with the path as it was sent still finds the stored object.
        QCOMPARE(publicGet(u"documents"_s, sent).body, "x");
    }

    // Paths that could reach outside the bucket folder are refused before any rule or file is touched.
    void refusesHostilePaths_data() {
        QTest::addColumn<QString>("path");

        // A ".." anywhere in the path is refused, even inside a name such as 17..pdf.
        QTest::newRow("parent folder") << u"S1/../../../etc/17.pdf"_s;
        QTest::newRow("parent folder at end") << u"S1/.."_s;
        QTest::newRow("only dots") << u".."_s;
        QTest::newRow("dots inside a name") << u"S1/17..pdf"_s;
        QTest::newRow("backslash") << u"S1\\..\\17.pdf"_s;
        // Backslashes, leading slashes and "." segments are refused outright, unlike the repeated
        // and trailing slashes that normalisesPaths accepts.
        QTest::newRow("leading slash") << u"/S1/17.pdf"_s;
        QTest::newRow("absolute path") << u"//etc/passwd"_s;
        QTest::newRow("current folder") << u"S1/./17.pdf"_s;
        // NUL, line breaks, ESC, DEL, C1 controls and unpaired UTF-16 surrogates are all refused.
        QTest::newRow("nul byte") << u"S1/17.pdf"_s + QChar(0) + u".jpg"_s;
        QTest::newRow("line break") << u"S1/17\n.pdf"_s;
        QTest::newRow("escape") << u"S1/\x1b[2J17.pdf"_s;
        QTest::newRow("delete character") << u"S1/17\x7f.pdf"_s;
        QTest::newRow("c1 control") << u"S1/17\u0085.pdf"_s;
        QTest::newRow("lone surrogate") << u"S1/17"_s + QChar(0xd800) + u".pdf"_s;
        // An empty path, or one made only of slashes, leaves no object name and is refused too.
        QTest::newRow("empty") << QString();
        QTest::newRow("only slashes") << u"///"_s;
        // A 300-digit name is refused as overlong.
        QTest::newRow("overlong name") << u"S1/"_s + QString(300, u'1') + u".pdf"_s;
    }
    void refusesHostilePaths() {
        QFETCH(QString, path);

        // Both POST and PUT are sent as the service caller with upsert on, so no rule or conflict
        // could refuse first. The key check alone produces the 400 InvalidKey, whose message
        // repeats the path as sent.
        for (const QByteArray& method : {QByteArray("POST"), QByteArray("PUT")}) {
            const ApiResponse response =
                call(method, u"object/documents/"_s + path, u"service"_s, "evil", {{"x-upsert", "true"}});
            QCOMPARE(response.status, 400);
            QCOMPARE(jsonObject(response), (QJsonObject{{u"statusCode"_s, u"400"_s},
                                                        {u"code"_s, u"InvalidKey"_s},
                                                        {u"error"_s, u"InvalidKey"_s},
                                                        {u"message"_s, u"Invalid key: "_s + path}}));
        }
        // A read of the same path is refused the same way, and no row or file exists afterwards.
        QCOMPARE(jsonObject(publicGet(u"documents"_s, path)).value(u"code"_s).toString(), u"InvalidKey"_s);
        QCOMPARE(storedRows(), 0);
        QCOMPARE(filesOnDisk(), QStringList());
    }

    // Every refusal of a remove is silent: what the caller may not remove stays and is not reported.
    void removeSkipsWhatCallerMayNotRemove_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("removed");

        // child_404.jpg names no stored object, showing that a missing name is skipped without
        // error.
        const QStringList photos{u"child_1.jpg"_s, u"child_2.jpg"_s, u"logo_S1.png"_s, u"child_404.jpg"_s};
        QTest::newRow("parent removes own photo only")
            << u"parent1"_s << u"avatars"_s << photos << QStringList{u"child_1.jpg"_s};
        // parent1 and parent2 both belong to S1, so admin1 removes both children's photos and the
        // S1 logo.
        QTest::newRow("admin removes school photos and logo")
            << u"admin1"_s << u"avatars"_s << photos
            << QStringList{u"child_1.jpg"_s, u"child_2.jpg"_s, u"logo_S1.png"_s};
        QTest::newRow("admin of another school") << u"admin2"_s << u"avatars"_s << photos << QStringList();
        QTest::newRow("educator may not remove photos")
            << u"edu1"_s << u"avatars"_s << photos << QStringList();
        QTest::newRow("anonymous") << u"anon"_s << u"avatars"_s << photos << QStringList();
        QTest::newRow("unapproved admin") << u"pending"_s << u"avatars"_s << photos << QStringList();

        // ../S1/1.pdf is an invalid key. It is skipped silently rather than failing the whole
        // remove.
        const QStringList documents{u"S1/1.pdf"_s, u"S1/invoices/inv_f1_1.pdf"_s, u"../S1/1.pdf"_s};
        QTest::newRow("educator removes documents, not invoices")
            << u"edu1"_s << u"school_documents"_s << documents << QStringList{u"S1/1.pdf"_s};
        QTest::newRow("admin removes invoices") << u"admin1"_s << u"school_documents"_s << documents
                                                << QStringList{u"S1/1.pdf"_s, u"S1/invoices/inv_f1_1.pdf"_s};
        QTest::newRow("educator of another school")
            << u"edu2"_s << u"school_documents"_s << documents << QStringList();
        QTest::newRow("parent may not remove submissions")
            << u"parent1"_s << u"document_submissions"_s << QStringList{u"S1/1.pdf"_s} << QStringList();
        // S1//1.pdf/ normalises to S1/1.pdf, which is already listed, so that object is removed
        // and reported only once.
        QTest::newRow("educator removes submissions")
            << u"edu1"_s << u"document_submissions"_s << QStringList{u"S1/1.pdf"_s, u"S1//1.pdf/"_s}
            << QStringList{u"S1/1.pdf"_s};
    }
    void removeSkipsWhatCallerMayNotRemove() {
        QFETCH(QString, who);
        QFETCH(QString, bucket);
        QFETCH(QStringList, names);
        QFETCH(QStringList, removed);

        // Six objects are stored before every row, each by a caller allowed to write it. Each body
        // is the five bytes "bytes", which is the size every removal record must report.
        const struct {
            const char* who;
            const char* bucket;
            const char* path;
        } objects[] = {
            {"parent1", "avatars", "child_1.jpg"},
            {"parent2", "avatars", "child_2.jpg"},
            {"admin1", "avatars", "logo_S1.png"},
            {"edu1", "school_documents", "S1/1.pdf"},
            {"admin1", "school_documents", "S1/invoices/inv_f1_1.pdf"},
            {"parent1", "document_submissions", "S1/1.pdf"},
        };
        for (const auto& o : objects)
            QCOMPARE(upload(QString::fromLatin1(o.who), QString::fromLatin1(o.bucket),
                            QString::fromLatin1(o.path), "bytes")
                         .status,
                     200);

        const ApiResponse response = removeAs(who, bucket, names);
        // A remove answers 200 even when nothing is removed. Its JSON array lists only the objects
        // that went.
        QCOMPARE(response.status, 200);
        // Timestamps must have exactly six fraction digits and an explicit +00:00 offset.
        static const QRegularExpression timestamp(uR"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}\+00:00$)"_s);
        QStringList reported;
        for (const QJsonValue& record : QJsonDocument::fromJson(response.body).array()) {
            QCOMPARE(record[u"bucket_id"_s].toString(), bucket);
            QVERIFY(!record[u"id"_s].toString().isEmpty());
            QCOMPARE(record[u"metadata"_s][u"size"_s].toInt(), 5);
            for (const QString& time : {u"created_at"_s, u"updated_at"_s, u"last_accessed_at"_s})
                QVERIFY2(timestamp.match(record[time].toString()).hasMatch(),
                         qPrintable(record[time].toString()));
            reported.append(record[u"name"_s].toString());
        }
        QCOMPARE(reported, removed);

        for (const QString& name : names) {
            // S1//1.pdf/ is checked under its stored key. Names containing ".." and the missing
            // child_404.jpg are skipped, since there is nothing stored to read for them.
            const auto key = name == u"S1//1.pdf/" ? u"S1/1.pdf"_s : name;
            if (name.contains(u"..") || name == u"child_404.jpg") continue;
            // A removed object reads 400 and leaves no version file; a kept one still reads 200
            // and keeps its single file.
            const bool gone = removed.contains(key);
            QCOMPARE(publicGet(bucket, key).status, gone ? 400 : 200);
            QCOMPARE(versionFiles(bucket, key).size(), gone ? 0 : 1);
        }
        // Six rows were stored, so the count must drop by exactly the number of reported removals.
        QCOMPARE(storedRows(), int(std::size(objects)) - int(removed.size()));
    }

    void removeRefusesMalformedBodies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not json") << QByteArray("prefixes=S1/1.pdf");
        // The body must be JSON with a "prefixes" array of strings only. A single number among the
        // strings refuses the whole request.
        QTest::newRow("no prefixes") << QByteArray(R"({"paths":["S1/1.pdf"]})");
        QTest::newRow("prefixes not an array") << QByteArray(R"({"prefixes":"S1/1.pdf"})");
        QTest::newRow("prefix not a string") << QByteArray(R"({"prefixes":["S1/1.pdf", 7]})");
    }
    void removeRefusesMalformedBodies() {
        QFETCH(QByteArray, body);
        // A stored object is in place so the read below can show that a refused body removed
        // nothing.
        QCOMPARE(upload(u"edu1"_s, u"documents"_s, u"S1/1.pdf"_s, "x").status, 200);
        const ApiResponse response = call("DELETE", u"object/documents"_s, u"edu1"_s, body);
        QCOMPARE(outcome(response), u"400"_s);
        QCOMPARE(publicGet(u"documents"_s, u"S1/1.pdf"_s).status, 200);
    }

    void sizeLimit_data() {
        QTest::addColumn<bool>("multipart");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("expected");

        // The limit is inclusive: 65536 bytes are accepted and 65537 get statusCode 413.
        QTest::newRow("raw at the limit") << false << testMaxBytes << QString();
        QTest::newRow("raw one byte over") << false << testMaxBytes + 1 << u"413"_s;
        QTest::newRow("form file at the limit") << true << testMaxBytes << QString();
        QTest::newRow("form file one byte over") << true << testMaxBytes + 1 << u"413"_s;
    }
    void sizeLimit() {
        QFETCH(bool, multipart);
        QFETCH(qint64, size);
        QFETCH(QString, expected);

        const QByteArray bytes(size, 'z');
        // In a form only the file part's bytes count. At 65536 file bytes the framing adds 69
        // bytes, giving a 65605-byte body that is still accepted.
        const ApiResponse response =
            multipart ? call("POST", u"object/documents/S1/1.bin"_s, u"edu1"_s,
                             "--b\r\nContent-Disposition: form-data; name=\"\"; filename=\"f\"\r\n\r\n" +
                                 bytes + "\r\n--b--",
                             {{"content-type", "multipart/form-data; boundary=b"}})
                      : upload(u"edu1"_s, u"documents"_s, u"S1/1.bin"_s, bytes);
        QCOMPARE(outcome(response), expected);
        if (!expected.isEmpty()) {
            // A refused size gives code EntityTooLarge with a fixed message, and no row is
            // written.
            QCOMPARE(jsonObject(response).value(u"code"_s).toString(), u"EntityTooLarge"_s);
            QCOMPARE(jsonObject(response).value(u"message"_s).toString(),
                     u"The object exceeded the maximum allowed size"_s);
        }
        QCOMPARE(storedRows(), expected.isEmpty() ? 1 : 0);
    }

    void contentDisposition_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("attachment");

        // Only JPEG, PNG, GIF, WebP and PDF are served inline. Case and parameters on the type do
        // not change that.
        QTest::newRow("jpeg") << QByteArray("image/jpeg") << false;
        QTest::newRow("png") << QByteArray("image/png") << false;
        QTest::newRow("gif") << QByteArray("image/gif") << false;
        QTest::newRow("webp") << QByteArray("image/webp") << false;
        QTest::newRow("pdf") << QByteArray("application/pdf") << false;
        QTest::newRow("upper case with parameter") << QByteArray("Image/PNG; q=1") << false;
        // Every other type, SVG and HTML included, is sent with Content-Disposition: attachment.
        QTest::newRow("svg") << QByteArray("image/svg+xml") << true;
        QTest::newRow("html") << QByteArray("text/html") << true;
        // Only the type before its parameters counts: image/png inside a parameter does not make
        // text/html inline.
        QTest::newRow("html as png parameter") << QByteArray("text/html; x=image/png") << true;
        QTest::newRow("javascript") << QByteArray("application/javascript") << true;
        QTest::newRow("video") << QByteArray("video/mp4") << true;
        QTest::newRow("word")
            << QByteArray("application/vnd.openxmlformats-officedocument.wordprocessingml.document") << true;
        // The upload helper sends an empty content-type. The object is then served as
        // application/octet-stream and as an attachment.
        QTest::newRow("unspecified") << QByteArray() << true;
    }
    void contentDisposition() {
        QFETCH(QByteArray, contentType);
        QFETCH(bool, attachment);

        // The body is markup, so a type served inline would be rendered; nosniff is expected
        // whatever the type.
        QCOMPARE(upload(u"edu1"_s, u"documents"_s, u"S1/1.bin"_s, "<b>x</b>", contentType).status, 200);
        const ApiResponse got = publicGet(u"documents"_s, u"S1/1.bin"_s);
        QCOMPARE(header(got, "content-type"),
                 contentType.isEmpty() ? "application/octet-stream" : contentType);
        QCOMPARE(header(got, "content-disposition"), attachment ? QByteArray("attachment") : QByteArray());
        QCOMPARE(header(got, "x-content-type-options"), "nosniff");
    }

    // Stored header values are sent back verbatim, so ones that could split a response are refused.
    void refusesUnsafeHeaderValues_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        // A CR LF would end the header and start another when the stored value is sent back.
        QTest::newRow("content type with line break")
            << QByteArray("content-type") << QByteArray("text/plain\r\nx: y");
        // A type needs a subtype, and only ASCII values are accepted. A NUL inside cache-control
        // is refused too.
        QTest::newRow("content type without subtype") << QByteArray("content-type") << QByteArray("text");
        QTest::newRow("content type non-ascii")
            << QByteArray("content-type") << QByteArray("image/p\xc3\xa8g");
        QTest::newRow("cache control with nul")
            << QByteArray("cache-control") << QByteArray("max-age=1\0x", 11);
    }
    void refusesUnsafeHeaderValues() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        // Only the header under test is sent. Each one is refused with statusCode 400 before any
        // row is written.
        const ApiResponse response =
            call("POST", u"object/documents/S1/1.pdf"_s, u"edu1"_s, "x", {{name, value}});
        QCOMPARE(outcome(response), u"400"_s);
        QCOMPARE(storedRows(), 0);
    }

    void missingThings_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");

        // A missing object or bucket is reported as HTTP 400 with its own code. A route the API
        // does not serve, including an upload with no object path, is a real 404 NotFound.
        QTest::newRow("missing object")
            << QByteArray("GET") << u"object/public/avatars/child_9.jpg"_s << 400 << u"NoSuchKey"_s;
        QTest::newRow("missing bucket read")
            << QByteArray("GET") << u"object/public/nope/child_9.jpg"_s << 400 << u"NoSuchBucket"_s;
        QTest::newRow("missing bucket remove")
            << QByteArray("DELETE") << u"object/nope"_s << 400 << u"NoSuchBucket"_s;
        QTest::newRow("unknown route") << QByteArray("GET") << u"bucket"_s << 404 << u"NotFound"_s;
        QTest::newRow("upload without path")
            << QByteArray("POST") << u"object/avatars"_s << 404 << u"NotFound"_s;
    }
    void missingThings() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Every row uses admin1 and an empty prefixes list, so the DELETE body is valid and only
        // the bucket decides the outcome.
        const ApiResponse response = call(method, path, u"admin1"_s, R"({"prefixes":[]})");
        QCOMPARE(response.status, status);
        QCOMPARE(jsonObject(response).value(u"code"_s).toString(), code);
    }

    // A write that fails on disk reports a server fault and leaves neither a row nor a stray file,
    // whether it fails before the row is written or while moving the file into place.
    void failedWriteLeavesNothing_data() {
        QTest::addColumn<QString>("blocker");
        // A plain file where a folder must be created makes the write fail on disk. documents/S1
        // blocks the school folder, and documents blocks the bucket folder.
        QTest::newRow("school folder is a file") << u"documents/S1"_s;
        QTest::newRow("bucket folder is a file") << u"documents"_s;
    }
    void failedWriteLeavesNothing() {
        QFETCH(QString, blocker);
        const QString blockerPath = rootDir() + u'/' + blocker;
        // Creates the blocker's parent folders, which for documents is just the storage root, so
        // only the blocking file stands in the way.
        QVERIFY(QDir().mkpath(QFileInfo(blockerPath).path()));
        QFile file(blockerPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        // The failure must be logged as a warning naming the method and key. The test fails if
        // that warning is not emitted.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"storage: POST:object/documents/S1/1.pdf failed"_s));
        const ApiResponse response = upload(u"edu1"_s, u"documents"_s, u"S1/1.pdf"_s, QByteArray(1000, 'a'));
        QCOMPARE(response.status, 500);
        QCOMPARE(jsonObject(response).value(u"statusCode"_s).toString(), u"500"_s);
        QCOMPARE(storedRows(), 0);
        // Afterwards only the blocker remains below the temporary folder: no partial version file
        // is left.
        QCOMPARE(filesOnDisk(), QStringList{u"storage/"_s + blocker});
        QCOMPARE(publicGet(u"documents"_s, u"S1/1.pdf"_s).status, 400);
    }

    // An overwrite keeps one whole version on disk: the new one once it is answered, the old one
    // when it fails; a start clears what no row names once it is old enough to be no one's upload.
    void overwritesKeepOneWholeVersion() {
        const QString key = u"logo_S1.png"_s;
        // Two writes to the same key leave one version file, holding the second write's 900 bytes.
        QCOMPARE(upload(u"admin1"_s, u"avatars"_s, key, QByteArray(500, 'a'), "image/png").status, 200);
        QCOMPARE(upload(u"admin1"_s, u"avatars"_s, key, QByteArray(900, 'b'), "image/jpeg", true).status,
                 200);
        const ApiResponse got = publicGet(u"avatars"_s, key);
        QCOMPARE(got.body, QByteArray(900, 'b'));
        QCOMPARE(header(got, "content-type"), "image/jpeg");
        QCOMPARE(versionFiles(u"avatars"_s, key).size(), 1);

        // An overwrite whose row cannot be written leaves the version before it served.
        QSqlQuery guard(m_db->connection());
        // This trigger aborts every UPDATE on storage_objects, so the third overwrite fails at its
        // row update and answers 500.
        QVERIFY(guard.exec(u"CREATE TRIGGER no_update BEFORE UPDATE ON storage_objects "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"storage: .* failed"_s));
        QCOMPARE(upload(u"admin1"_s, u"avatars"_s, key, QByteArray(100, 'c'), "image/gif", true).status, 500);
        QVERIFY(guard.exec(u"DROP TRIGGER no_update"_s));
        // The 900-byte version still serves, and the rejected write left no second file.
        QCOMPARE(publicGet(u"avatars"_s, key).body, QByteArray(900, 'b'));
        QCOMPARE(versionFiles(u"avatars"_s, key).size(), 1);
    }

    void aStartSweepsFilesNoRowNames() {
        // A row of an older data folder names its path itself.
        QCOMPARE(upload(u"admin1"_s, u"avatars"_s, u"logo_S1.png"_s, QByteArray(10, 'x'), "image/png").status,
                 200);
        // Moving the version file onto the bare key path and nulling every row's file column
        // rebuilds that older layout from a fresh upload.
        const QString legacy = rootDir() + u"/avatars/logo_S1.png"_s;
        QVERIFY(QFile::rename(versionFiles(u"avatars"_s, u"logo_S1.png"_s).first(), legacy));
        QSqlQuery q(m_db->connection());
        QVERIFY(q.exec(u"UPDATE storage_objects SET file = NULL"_s));

        // Writes a four-byte stray version file and backdates its modification time by ageSecs.
        const auto leftOver = [&](const QString& name, int ageSecs) {
            QFile file(rootDir() + u"/avatars/"_s + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("half");
            QVERIFY(file.flush());
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSecs),
                                     QFileDevice::FileModificationTime));
        };
        // The hour-old stray is old enough to be cleared, but the fresh one must survive because
        // it may be a running upload.
        leftOver(u"logo_S1.png.0123456789abcdef0123456789abcdef.v"_s, 3600);
        leftOver(u"logo_S1.png.fedcba9876543210fedcba9876543210.v"_s, 0); // perhaps an upload in flight

        // Building and preparing a new StorageApi removes nothing on its own: all three files
        // remain until clearLeftovers runs.
        m_api = std::make_unique<server::StorageApi>(*m_db, server::StorageSettings{rootDir(), 1 << 20});
        m_api->ensureSchema();
        QCOMPARE(versionFiles(u"avatars"_s, u"logo_S1.png"_s).size(), 3); // only the server sweeps
        // Afterwards the object still reads its 10 bytes from the bare path, the old stray is gone
        // and the fresh one stays. The expected list relies on versionFiles returning names
        // sorted, which QDir's default sort does.
        m_api->clearLeftovers();
        QCOMPARE(publicGet(u"avatars"_s, u"logo_S1.png"_s).body, QByteArray(10, 'x'));
        QCOMPARE(
            versionFiles(u"avatars"_s, u"logo_S1.png"_s),
            (QStringList{legacy, rootDir() + u"/avatars/logo_S1.png.fedcba9876543210fedcba9876543210.v"_s}));
    }

    // A large object goes in and out unchanged. The best of a few rounds is printed, to watch for
    // needless copies (the first round also pays for warming the allocator and the page cache).
    void largeObjectRoundTrip() {
        const qint64 size = 10 * 1024 * 1024;
        // A limit of exactly 10 MiB (10485760 bytes) lets the object through, where the 64 KiB
        // limit from init would refuse it.
        m_api = std::make_unique<server::StorageApi>(*m_db, server::StorageSettings{rootDir(), size});
        m_api->ensureSchema();
        QByteArray bytes(size, Qt::Uninitialized);
        // (i*131)>>3 fills the buffer with changing bytes rather than one repeated value, so a
        // shifted or repeated block would fail the comparison.
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char((i * 131) >> 3);

        qint64 bestUploadNs = std::numeric_limits<qint64>::max();
        qint64 bestReadNs = std::numeric_limits<qint64>::max();
        for (int round = 0; round < 3; ++round) {
            // Each round uses its own path, ev_0 to ev_2, so no upload conflicts with the previous
            // round's object.
            const QString path = u"activities/S1/ev_%1.mp4"_s.arg(round);
            QElapsedTimer timer;
            timer.start();
            const ApiResponse up = upload(u"edu1"_s, u"daily_events_media"_s, path, bytes, "video/mp4");
            // Only the fastest round is kept for each direction.
            bestUploadNs = qMin(bestUploadNs, timer.nsecsElapsed());
            QCOMPARE(up.status, 200);
            timer.restart();
            const ApiResponse got = publicGet(u"daily_events_media"_s, path);
            bestReadNs = qMin(bestReadNs, timer.nsecsElapsed());
            QCOMPARE(got.body.size(), size);
            QVERIFY(got.body == bytes);
        }
        // size*1e3/ns turns bytes per nanosecond into MB/s; for example, 10485760 bytes in 10 ms
        // (1e7 ns) prints about 1049 MB/s. The floor of 1 ns avoids dividing by zero.
        qInfo("10 MiB upload %.0f MB/s, read %.0f MB/s", size * 1e3 / double(qMax<qint64>(bestUploadNs, 1)),
              size * 1e3 / double(qMax<qint64>(bestReadNs, 1)));
    }
};

PIMBROOK_TEST_CLASS(StorageApiTest)
#include "test_storage_api.moc"
