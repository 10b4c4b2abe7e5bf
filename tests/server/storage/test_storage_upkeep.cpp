// What keeps one family from filling the school's storage, and what frees it: a family account's share,
// the staff's room in the school's quota, and the sweep of objects no row names. Over HTTP, against the
// in-process server; the rows and files are checked, not only the answers.

#include "schema/table_schema.h"
#include "storage/object_references.h"
#include "test_registry.h"
#include "test_server.h"

#include <QDateTime>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>
#include <memory>

using namespace Qt::StringLiterals;
using testsupport::HttpReply;
using testsupport::SeededUser;
using testsupport::TestServer;

namespace {

// School quota, family share and default upload size: three default files fill a share, and ten
// fill the quota.
constexpr qint64 kQuota = 10'000;
constexpr qint64 kShare = 3'000;
constexpr qint64 kFile = 1'000;

// "" for a stored upload, else the refusal's statusCode and code.
QString outcome(const HttpReply& reply) {
    // An empty string means stored; otherwise the string is the body's `statusCode` and `code`
    // joined by a space, e.g. "413 ShareExceeded".
    if (reply.status == 200) return {};
    const QJsonObject body = reply.object();
    return body.value(u"statusCode"_s).toString() + u' ' + body.value(u"code"_s).toString();
}

// The full public read URL, in the form rows hold it, used to fill the `{address}` placeholder in
// the sweep cases.
QString address(const TestServer& server, const QString& bucket, const QString& path) {
    return server.url().toString() + u"/storage/v1/object/public/"_s + bucket + u'/' + path;
}

} // namespace

class StorageUpkeepTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    // Seeded by `start` in school "S1": the office account and two family accounts whose shares
    // are counted separately.
    SeededUser m_admin, m_parent, m_otherParent;
    // Never reset, not even by `start`, so every generated path in a test run is new.
    int m_counter = 0;

    // Replaces any previous server with a new one holding empty storage, so calling it again in
    // the same test starts over. The quota is always `kQuota`, and the family share is the
    // argument.
    void start(qint64 share) {
        server::ServerSettings settings;
        settings.logRequests = false;
        settings.schoolQuotaBytes = kQuota;
        settings.familyShareBytes = share;
        m_server = std::make_unique<TestServer>(settings);
        m_server->createSchool(u"Scuola Girasole"_s, u"S1"_s);
        m_admin = m_server->createUser(u"S1"_s, u"ADMIN"_s, u"segreteria@example.it"_s);
        m_parent = m_server->createUser(u"S1"_s, u"PARENT"_s, u"anna@example.it"_s);
        m_otherParent = m_server->createUser(u"S1"_s, u"PARENT"_s, u"bruno@example.it"_s);
    }

    // Signs in anew on each call. The body is `bytes` copies of 'p', sent as `application/pdf`
    // whatever the bucket.
    HttpReply upload(const SeededUser& who, const QString& bucket, const QString& path, qint64 bytes,
                     bool upsert = false) {
        const testsupport::HttpHeaders headers{
            {"apikey", m_server->anonKey().toLatin1()},
            {"authorization", "Bearer " + m_server->signIn(who).toLatin1()},
            {"content-type", "application/pdf"},
            {"x-upsert", upsert ? "true" : "false"}};
        return m_server->send("POST", u"/storage/v1/object/"_s + bucket + u'/' + path, headers,
                              QByteArray(bytes, 'p'));
    }

    // A new submission of `who`, in the family bucket.
    QString submit(const SeededUser& who, qint64 bytes = kFile) {
        // The first call gives `S1/1700000000001.pdf`, the next `...002`, and so on.
        const QString path = u"S1/%1.pdf"_s.arg(1'700'000'000'000 + ++m_counter);
        return outcome(upload(who, u"document_submissions"_s, path, bytes));
    }
    QString officeDocument(qint64 bytes = kFile) {
        const QString path = u"S1/%1.pdf"_s.arg(1'700'000'000'000 + ++m_counter);
        return outcome(upload(m_admin, u"school_documents"_s, path, bytes));
    }

    // Counts the rows in `storage_objects` owned by `who`; -1 means the query failed, so it cannot
    // pass for zero.
    int storedBy(const SeededUser& who) {
        QSqlQuery q(m_server->backend().database().connection());
        q.prepare(u"SELECT COUNT(*) FROM storage_objects WHERE owner_id = ?"_s);
        q.addBindValue(who.id);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }

    // Makes every stored object look written `secs` ago.
    void age(int secs, const QString& bucket = {}, const QString& path = {}) {
        // Milliseconds followed by three literal zeros and a `+00:00` offset, giving six
        // fractional digits in UTC.
        const QString when = QDateTime::currentDateTimeUtc().addSecs(-secs).toString(
            u"yyyy-MM-dd'T'HH:mm:ss.zzz'000+00:00'"_s);
        QSqlQuery q(m_server->backend().database().connection());
        // With no bucket every row is aged; otherwise only the one object at `bucket` and `path`.
        q.prepare(bucket.isEmpty()
                      ? u"UPDATE storage_objects SET updated_at = ?"_s
                      : u"UPDATE storage_objects SET updated_at = ? WHERE bucket = ? AND path = ?"_s);
        q.addBindValue(when);
        if (!bucket.isEmpty()) {
            q.addBindValue(bucket);
            q.addBindValue(path);
        }
        QVERIFY(q.exec());
    }

    // Counts the files on disk under the bucket's folder, hidden ones included, so tests can see
    // that a swept row also lost its file.
    int filesOf(const QString& bucket) const {
        int files = 0;
        QDirIterator it(m_server->dataDir() + u"/storage/"_s + bucket, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        for (; it.hasNext(); it.next())
            ++files;
        return files;
    }

    // An unauthenticated public read; 200 means the object is still there.
    bool isStored(const QString& bucket, const QString& path) {
        return m_server->send("GET", u"/storage/v1/object/public/"_s + bucket + u'/' + path).status == 200;
    }

private Q_SLOTS:
    void cleanup() { m_server.reset(); }

    void aFamilyAtItsShareLeavesTheOthersRoom() {
        start(kShare);
        // With `kShare` of 3000 and `kFile` of 1000, three submissions fill the family's share
        // exactly.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(submit(m_parent), QString());
        QCOMPARE(submit(m_parent), u"413 ShareExceeded"_s);
        // The share is full at 3000, so 3000 + 1 already goes over it.
        QCOMPARE(submit(m_parent, 1), u"413 ShareExceeded"_s); // a second try, however small
        // Refused uploads left no rows.
        QCOMPARE(storedBy(m_parent), 3);

        // The share is the account's own: another family and the office go on.
        QCOMPARE(submit(m_otherParent), QString());
        QCOMPARE(officeDocument(), QString());
        QCOMPARE(upload(m_admin, u"school_logos"_s, u"S1_1700000000000.jpg"_s, kFile).status, 200);

        // An overwrite counts only what it adds: the family's own photo, replaced at the share.
        start(kShare);
        // One upload of exactly `kShare` fills the share.
        QCOMPARE(outcome(upload(m_parent, u"avatars"_s, u"child_1700000000000.jpg"_s, kShare)), QString());
        // An upsert of the same size adds 0 bytes and is allowed at the full share.
        QCOMPARE(outcome(upload(m_parent, u"avatars"_s, u"child_1700000000000.jpg"_s, kShare, true)),
                 QString());
        // Upserting `kShare + 1` bytes adds one byte over the share and is refused.
        QCOMPARE(outcome(upload(m_parent, u"avatars"_s, u"child_1700000000000.jpg"_s, kShare + 1, true)),
                 u"413 ShareExceeded"_s);
        // The refused overwrite left the earlier `kShare`-byte content in place.
        QCOMPARE(
            m_server->send("GET", u"/storage/v1/object/public/avatars/child_1700000000000.jpg"_s).body.size(),
            kShare);
    }

    void familiesLeaveTheStaffTheirRoom() {
        start(0); // no share: many families together, as one greedy one
        // Nine files of 1000 alternate between the two parents, 9000 of the 10000 quota in all.
        for (int i = 0; i < 9; ++i)
            QCOMPARE(submit(i % 2 ? m_parent : m_otherParent), QString());
        // The tenth family file is refused as quota, not share, since with share 0 only the school
        // quota applies.
        QCOMPARE(submit(m_parent), u"413 QuotaExceeded"_s);
        // The last tenth is the office's.
        QCOMPARE(officeDocument(), QString());
        QCOMPARE(officeDocument(), u"413 QuotaExceeded"_s);
        QCOMPARE(storedBy(m_parent) + storedBy(m_otherParent), 9);
        QCOMPARE(storedBy(m_admin), 1);
    }

    // Each column that names objects, with the address as the app writes it: the named object stays,
    // one beside it that no row names goes once a day old, and one no row names but younger stays.
    void sweepRemovesWhatNoRowNames_data() {
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QStringList>("paths"); // named by the row, named by none, named by none but young
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("row"); // JSON; "{address}" the named object's address, "{parent}" an id

        // Builds three paths from one pattern, ending 001 (named by the row), 002 (named by none)
        // and 003 (young), with `hex` appended to each id when given.
        const auto paths = [](const QString& pattern, const QString& hex = {}) {
            return QStringList{pattern.arg(u"1700000000001"_s + hex), pattern.arg(u"1700000000002"_s + hex),
                               pattern.arg(u"1700000000003"_s + hex)};
        };
        const QString school = u"{\"id\":\"S1\",\"name\":\"Scuola Girasole\",\"logo_url\":\"{address}\"}"_s;
        QTest::newRow("school logo") << u"school_logos"_s << paths(u"S1_%1.jpg"_s) << u"school_tenants"_s
                                     << school;
        // Here the named object sits in `avatars` and does not follow the pattern, so the paths
        // are listed one by one.
        QTest::newRow("set-up logo") << u"avatars"_s
                                     << QStringList{u"logo_S1.png"_s, u"child_1700000000002.jpg"_s,
                                                    u"child_1700000000003.jpg"_s}
                                     << u"school_tenants"_s << school;
        QTest::newRow("child photo")
            << u"avatars"_s << paths(u"child_%1.jpg"_s, u"_0123456789abcdef0123456789abcdef"_s)
            << u"children"_s
            << u"{\"id\":\"c2\",\"school_id\":\"S1\",\"profile_photo_path\":\"{address}\"}"_s;
        const QString event =
            u"{\"id\":\"e1\",\"school_id\":\"S1\",\"title\":\"Gioco\",\"description\":\"\","
            u"\"author_id\":\"{parent}\",\"date\":\"2025-03-05T10:00:00\",\"type\":\"activity\","_s;
        QTest::newRow("diary photo") << u"daily_events_media"_s << paths(u"activities/S1/e1_%1.jpg"_s)
                                     << u"daily_events"_s << event + u"\"image_url\":\"{address}\"}"_s;
        // The first media asset points to an outside URL and the second to the named object, so
        // the lookup must look inside the JSON array.
        QTest::newRow("diary media list")
            << u"daily_events_media"_s << paths(u"activities/S1/e1_%1.mp4"_s) << u"daily_events"_s
            << event +
                   u"\"media_assets\":[{\"url\":\"https://x/y.jpg\",\"media_type\":\"photo\",\"created_at\":"
                   u"\"2025-03-05T10:00:00\"},{\"url\":\"{address}\",\"media_type\":\"video\","
                   u"\"created_at\":\"2025-03-05T10:00:00\"}]}"_s;
        QTest::newRow("invoice")
            << u"school_documents"_s << paths(u"S1/invoices/inv_f1_%1.pdf"_s) << u"school_fees"_s
            << u"{\"id\":\"f1\",\"school_id\":\"S1\",\"child_id\":\"c1\",\"description\":"
               u"\"Retta\",\"iban\":\"IT00\",\"amount\":100,\"due_date\":\"2025-03-05T00:00:00\","
               u"\"receipt_path\":\"{address}\"}"_s;
        QTest::newRow("announcement attachment")
            << u"documents"_s << paths(u"S1/%1.pdf"_s) << u"announcements"_s
            << u"{\"id\":\"n1\",\"school_id\":\"S1\",\"title\":\"Avviso\",\"content\":\"\",\"date\":"
               u"\"2025-03-05T10:00:00\",\"attachment_url\":\"{address}\"}"_s;
        QTest::newRow("school document")
            << u"school_documents"_s << paths(u"S1/%1.pdf"_s) << u"school_documents"_s
            << u"{\"id\":\"d1\",\"school_id\":\"S1\",\"title\":\"Modulo\",\"file_type\":\"pdf\",\"url\":"
               u"\"{address}\",\"upload_date\":\"2025-03-05T10:00:00\"}"_s;
        QTest::newRow("returned copy, percent-encoded with a query")
            << u"document_submissions"_s << paths(u"S1/%1.pdf"_s) << u"document_submissions"_s
            << u"{\"id\":\"s1\",\"document_id\":\"d0\",\"parent_id\":\"{parent}\",\"file_url\":\"{address}\","
               u"\"submission_date\":\"2025-03-05T10:00:00\"}"_s;
    }
    void sweepRemovesWhatNoRowNames() {
        QFETCH(QString, bucket);
        QFETCH(QStringList, paths);
        QFETCH(QString, table);
        QFETCH(QString, row);

        start(0);
        // What the rows below refer to, naming no object of the bucket.
        m_server->seed(u"children"_s, QJsonArray{QJsonObject{{u"id"_s, u"c1"_s}, {u"school_id"_s, u"S1"_s}}});
        m_server->seed(u"school_documents"_s,
                       QJsonArray{QJsonObject{{u"id"_s, u"d0"_s},
                                              {u"school_id"_s, u"S1"_s},
                                              {u"title"_s, u"Modulo"_s},
                                              {u"file_type"_s, u"pdf"_s},
                                              {u"url"_s, u"https://altrove.example.it/modulo.pdf"_s},
                                              {u"upload_date"_s, u"2025-03-05T10:00:00"_s}}});
        // Each file is 10 bytes, far below the quota, and uploaded by the office.
        for (const QString& path : paths)
            QCOMPARE(outcome(upload(m_admin, bucket, path, 10)), QString());
        const QString named = paths.at(0), unnamed = paths.at(1), young = paths.at(2);

        QString written = address(*m_server, bucket, named);
        if (table == u"document_submissions"_s)
            written = QString::fromLatin1(QUrl::toPercentEncoding(written, "/:", ".")) + u"?download=1"_s;
        row.replace(u"{address}"_s, written).replace(u"{parent}"_s, m_parent.id);
        const QJsonDocument document = QJsonDocument::fromJson(row.toUtf8());
        QVERIFY(document.isObject());
        m_server->seed(table, QJsonArray{document.object()});

        // Every object becomes 25 hours old, past one day.
        age(25 * 3600);
        // Brings the third object back to 60 seconds old.
        age(60, bucket, young); // an upload whose row is still to come
        // Only the unnamed old object goes.
        QCOMPARE(m_server->backend().sweepUnnamedObjects(), 1);
        QVERIFY(isStored(bucket, named));
        QVERIFY(!isStored(bucket, unnamed));
        QVERIFY(isStored(bucket, young));
        QCOMPARE(filesOf(bucket), 2); // the swept object's file went too

        // Once its row goes, the named object follows at the next sweep.
        QSqlQuery q(m_server->backend().database().connection());
        // The `school_tenants` row is the school itself, so its logo column is cleared instead;
        // the other tables lose all their rows.
        QVERIFY(q.exec(table == u"school_tenants"_s ? u"UPDATE school_tenants SET logo_url = NULL"_s
                                                    : u"DELETE FROM \"%1\""_s.arg(table)));
        // The named object is now old and unnamed, so it is the one swept. The young one is still
        // young and stays.
        QCOMPARE(m_server->backend().sweepUnnamedObjects(), 1);
        QVERIFY(!isStored(bucket, named));
    }

    // The server sweeps on its own while it serves.
    void servingSweepsOnItsOwn() {
        server::ServerSettings settings;
        settings.logRequests = false;
        // A one-second sweep interval, with no quota or share set.
        settings.objectSweepIntervalSecs = 1;
        m_server = std::make_unique<TestServer>(settings);
        m_server->createSchool(u"Scuola Girasole"_s, u"S1"_s);
        m_parent = m_server->createUser(u"S1"_s, u"PARENT"_s, u"anna@example.it"_s);
        QCOMPARE(submit(m_parent), QString());
        age(25 * 3600);
        // Polls for up to 5000 ms until the row is gone, which only a sweep run by the server on
        // its own can do here.
        QTRY_COMPARE_WITH_TIMEOUT(storedBy(m_parent), 0, 5000);
        QCOMPARE(filesOf(u"document_submissions"_s), 0);
    }

    // A column added for an upload's address must be in the list, or the sweep takes its objects.
    void everyAddressColumnIsKnown() {
        // Every `table.column` pair the sweep treats as naming objects.
        QSet<QString> known;
        for (const server::ObjectColumn& c : server::objectColumns())
            known.insert(c.table + u'.' + c.column);
        for (const server::TableDef& table : server::Schema::instance().tables())
            for (const server::ColumnDef& column : table.columns) {
                const QString& name = column.name;
                // Column names that look like they hold an address; `static` so the pattern is
                // compiled once.
                static const QRegularExpression address(
                    u"^url$|_url$|_path$|_assets$|photo|logo|attachment|file|image"_s);
                // Names ending `_type` such as `file_type` match "file" but hold no address, so
                // they are skipped. The failure message names the missing `table.column`.
                if (address.match(name).hasMatch() && !name.endsWith(u"_type"_s))
                    QVERIFY2(known.contains(table.name + u'.' + name), qPrintable(table.name + u'.' + name));
            }
    }
};

PIMBROOK_TEST_CLASS(StorageUpkeepTest)
#include "test_storage_upkeep.moc"
