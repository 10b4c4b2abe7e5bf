/*
 * Exercises the storage HTTP routes end to end against an in-process `TestServer` that `init`
 * creates fresh and `cleanup` destroys, so each test starts with empty storage. Every test sends
 * requests through `m_server->send` with the admin token from `init`, and uploads take their
 * headers from `uploadHeaders`. Each test checks the replies and also, through `storedFiles`, what
 * is left on disk under the data folder's `storage` directory. The cases cover upload, public
 * read, HEAD, duplicate refusal and removal; percent-encoded traversal; and a timed 10 MiB round
 * trip.
 */
#include "test_registry.h"
#include "test_server.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using testsupport::HttpHeaders;
using testsupport::HttpReply;

// The storage API behind the real HTTP frame: key handling, URL decoding, headers on the wire.
class StorageHttpTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestServer> m_server;
    // The school id returned by `createSchool`, used as the first segment of the object keys the
    // tests upload.
    QString m_school;
    QString m_adminToken;

    // Starts from the admin's normal headers and swaps in the upload's content type.
    // `cache-control` is sent so the read test can check that it comes back unchanged, and
    // `x-upsert` is sent as the string "true" or "false".
    HttpHeaders uploadHeaders(const QByteArray& contentType, bool upsert = false) const {
        HttpHeaders headers = m_server->headersFor(m_adminToken);
        // Drops any content type `headersFor` already set, so the one appended below is the only
        // one on the request.
        headers.removeIf([](const auto& h) { return h.first == "content-type"; });
        headers += HttpHeaders{{"content-type", contentType},
                               {"cache-control", "max-age=3600"},
                               {"x-upsert", upsert ? "true" : "false"}};
        return headers;
    }

    // Every file below the server's storage folder, relative to the data folder.
    QStringList storedFiles() const {
        QStringList files;
        // `QDir::Hidden` makes dotfiles count too, so a leftover hidden file under storage would
        // still fail the empty-list checks.
        QDirIterator it(m_server->dataDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(m_server->dataDir()).relativeFilePath(it.next());
            // Keeps only paths under `storage/`, so other files in the data folder do not appear
            // in the comparisons.
            if (path.startsWith(u"storage/"_s)) files.append(path);
        }
        // Sorted so that comparisons against an expected list do not depend on directory iteration
        // order.
        files.sort();
        return files;
    }

private Q_SLOTS:
    void init() {
        m_server = std::make_unique<testsupport::TestServer>();
        m_school = m_server->createSchool(u"Scuola Girasole"_s);
        const auto admin = m_server->createUser(m_school, u"ADMIN"_s, u"admin@example.it"_s);
        m_adminToken = m_server->signIn(admin);
        QVERIFY(!m_adminToken.isEmpty());
    }
    void cleanup() { m_server.reset(); }

    void uploadReadRemoveOverHttp() {
        // The space in the file name makes the percent-encoding matter.
        const QString path = u"activities/%1/ev 1_1740990000000.jpg"_s.arg(m_school);
        // Keeps '/' unencoded so the path segments stay separate while the space becomes `%20`;
        // the frame must decode the path before the key is stored.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
        // A JPEG start marker followed by 100000 filler bytes, 100004 bytes in all; the `\xff`
        // bytes check that binary content survives the round trip.
        const QByteArray bytes = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(100000, '\x07');

        const HttpReply up = m_server->send("POST", u"/storage/v1/object/daily_events_media/"_s + encoded,
                                            uploadHeaders("image/jpeg"), bytes);
        QCOMPARE(up.status, 200);
        // The returned `Key` is the bucket plus the decoded path, with a literal space and not
        // `%20`.
        QCOMPARE(up.object().value(u"Key"_s).toString(), u"daily_events_media/"_s + path);

        // No apikey, no token: public reads are open.
        const HttpReply got =
            m_server->send("GET", u"/storage/v1/object/public/daily_events_media/"_s + encoded);
        QCOMPARE(got.status, 200);
        QVERIFY(got.body == bytes);
        QCOMPARE(got.header("content-type"), "image/jpeg");
        QCOMPARE(got.header("cache-control"), "max-age=3600");
        QCOMPARE(got.header("x-content-type-options"), "nosniff");
        // No `content-disposition` header is expected on a public read.
        QCOMPARE(got.header("content-disposition"), QByteArray());

        const HttpReply head =
            m_server->send("HEAD", u"/storage/v1/object/public/daily_events_media/"_s + encoded);
        QCOMPARE(head.status, 200);
        QCOMPARE(head.header("content-type"), "image/jpeg");
        QVERIFY(head.body.isEmpty());

        const HttpReply again = m_server->send("POST", u"/storage/v1/object/daily_events_media/"_s + encoded,
                                               uploadHeaders("image/jpeg"), bytes);
        // A second upload to the same key without upsert is refused with HTTP 400, and the JSON
        // body carries "409" as a string `statusCode`.
        QCOMPARE(again.status, 400);
        QCOMPARE(again.object().value(u"statusCode"_s).toString(), u"409"_s);

        HttpHeaders json = m_server->headersFor(m_adminToken);
        const QJsonObject body{{u"prefixes"_s, QJsonArray{path}}};
        // Removal is a DELETE on the bucket with a JSON `prefixes` list; the reply is an array
        // with one entry per removed object.
        const HttpReply removed = m_server->send("DELETE", u"/storage/v1/object/daily_events_media"_s, json,
                                                 QJsonDocument(body).toJson());
        QCOMPARE(removed.status, 200);
        QCOMPARE(removed.array().size(), 1);
        QCOMPARE(removed.array().first()[u"name"_s].toString(), path);
        // After removal the public read of the same address answers 400.
        QCOMPARE(m_server->send("GET", u"/storage/v1/object/public/daily_events_media/"_s + encoded).status,
                 400);
        // The removal also deleted the file on disk.
        QCOMPARE(storedFiles(), QStringList());
    }

    // Encoded traversal must be caught after the frame decodes the path.
    void refusesEncodedTraversal_data() {
        // Each row's `%1` is replaced with the school id before sending, and the bucket is
        // `documents`.
        QTest::addColumn<QString>("encodedPath");
        QTest::newRow("encoded slash and dots") << u"%1%2F..%2F..%2F17.pdf"_s;
        QTest::newRow("encoded backslash") << u"%1%5C..%5C17.pdf"_s;
        QTest::newRow("encoded nul") << u"%1/17.pdf%00.jpg"_s;
        // Here the encoded slash comes before the school segment, so the decoded path begins with
        // '/'.
        QTest::newRow("encoded leading slash") << u"%2F%1/17.pdf"_s;
    }
    void refusesEncodedTraversal() {
        QFETCH(QString, encodedPath);
        const HttpReply reply =
            m_server->send("POST", u"/storage/v1/object/documents/"_s + encodedPath.arg(m_school),
                           uploadHeaders("application/pdf"), "evil");
        QCOMPARE(reply.status, 400);
        // On failure, the reply body is printed to show what the server answered.
        QVERIFY2(reply.object().value(u"statusCode"_s).toString() != u"200"_s, reply.body.constData());
        // A refused upload must leave no file behind.
        QCOMPARE(storedFiles(), QStringList());
    }

    // A 10 MiB object over loopback; the best of a few rounds is printed.
    void largeObjectOverHttp() {
        // 10 * 1024 * 1024 = 10485760 bytes.
        const qint64 size = 10 * 1024 * 1024;
        QByteArray bytes(size, Qt::Uninitialized);
        // A fixed pattern that cannot be confused with zero-filled or truncated data; each byte is
        // `(i * 7919) >> 5` truncated to a char.
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char((i * 7919) >> 5);

        // Starting at the maximum makes the first round's measurement the first best time.
        qint64 bestUploadNs = std::numeric_limits<qint64>::max();
        qint64 bestReadNs = std::numeric_limits<qint64>::max();
        for (int round = 0; round < 3; ++round) {
            // A distinct key per round, e.g. round 0 gives `<school>/1740990000000.pdf`, so later
            // rounds do not hit the duplicate refusal.
            const QString path = u"%1/174099000000%2.pdf"_s.arg(m_school).arg(round);
            QElapsedTimer timer;
            timer.start();
            const HttpReply up = m_server->send("POST", u"/storage/v1/object/documents/"_s + path,
                                                uploadHeaders("application/pdf"), bytes);
            bestUploadNs = qMin(bestUploadNs, timer.nsecsElapsed());
            QVERIFY2(up.status == 200, up.body.constData());
            timer.restart();
            const HttpReply got = m_server->send("GET", u"/storage/v1/object/public/documents/"_s + path);
            bestReadNs = qMin(bestReadNs, timer.nsecsElapsed());
            QCOMPARE(got.status, 200);
            QCOMPARE(got.body.size(), size);
            QVERIFY(got.body == bytes);
        }
        // Bytes per nanosecond times 1e3 is MB/s, and the `qMax` with 1 guards against a zero
        // reading. The values are only printed; nothing fails on speed.
        qInfo("10 MiB over HTTP: upload %.0f MB/s, read %.0f MB/s",
              size * 1e3 / double(qMax<qint64>(bestUploadNs, 1)),
              size * 1e3 / double(qMax<qint64>(bestReadNs, 1)));
    }
};

PIMBROOK_TEST_CLASS(StorageHttpTest)
#include "test_storage_http.moc"
