/*
 * Checks the Italian sentence ErrorHandler::getMessage gives when a test server refuses a file
 * upload or a row insert for lack of space. Each case builds a TestServer with its own free-space
 * floor and school quota, then seeds a school and signs in its admin. It makes the request through
 * the app's client and expects it to throw. The caught exception's message must equal one of the
 * fixed sentences below, and the server must then hold nothing from the refused request.
 */
#include "await_task.h"
#include "school_fixture.h"
#include "supabase/storage_client.h"
#include "test_registry.h"
#include "widgets/error_handler.h"

#include <QTest>

using namespace Qt::StringLiterals;
using testsupport::await;

namespace {

// Required from both the storage path and the data path when the free-space floor is not met, so
// both tests compare against this one constant.
const QString kDiskFull =
    u"Il server della scuola ha quasi esaurito lo spazio su disco: per ora non si possono "
    u"salvare file. Avvisa la segreteria."_s;
const QString kQuota = u"La scuola ha esaurito lo spazio per i file: elimina quelli che non servono più o "
                       u"avvisa la segreteria."_s;
const QString kTooLarge = u"Il file è troppo grande per essere caricato."_s;

} // namespace

// What the app says when the school's server refuses a file or a write for want of space: the server's
// own refusals, read by the app's own client.
class SpaceRefusalsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusalsReadInItalian_data() {
        QTest::addColumn<qint64>("minFreeBytes");
        QTest::addColumn<qint64>("schoolQuotaBytes");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("expected");
        // More free space asked for than any disk has: the disk is "nearly full".
        QTest::newRow("disk nearly full") << (1LL << 60) << 0LL << 1000 << kDiskFull;
        // A 5000-byte quota against a 6000-byte file, so the file alone overruns it. With
        // minFreeBytes at 0 the disk floor can always be met, leaving the quota as the refusal.
        QTest::newRow("school quota reached") << 0LL << 5000LL << 6000 << kQuota;
        // 11 * 1024 * 1024 = 11534336 bytes with both space limits at 0. This row expects the
        // too-large sentence, not a space one, so a 0 quota is treated here as no quota.
        QTest::newRow("over the bucket's size") << 0LL << 0LL << 11 * 1024 * 1024 << kTooLarge;
    }
    void refusalsReadInItalian() {
        QFETCH(qint64, minFreeBytes);
        QFETCH(qint64, schoolQuotaBytes);
        QFETCH(int, bytes);
        QFETCH(QString, expected);

        server::ServerSettings settings;
        settings.minFreeBytes = minFreeBytes;
        settings.schoolQuotaBytes = schoolQuotaBytes;
        testsupport::TestServer server(settings);
        testsupport::FixtureSchool school(server);
        const auto client = testsupport::clientFor(server, school.admin);
        const QString path = u"logo_%1.png"_s.arg(school.schoolId);
        try {
            // QByteArray(bytes, 'x') makes a body of exactly the row's size. The object name
            // carries the school id, so each fixture school gets its own path.
            await(client->storage().upload(u"avatars"_s, path, QByteArray(bytes, 'x'), u"image/png"_s, true));
            QFAIL("the upload was taken");
        } catch (const std::exception& error) {
            // The whole sentence is compared, so any change to the wording in ErrorHandler has to
            // be copied into the constants above.
            QCOMPARE(ErrorHandler::getMessage(error), expected);
        }
        // A refused upload must leave no partial object behind in the bucket.
        QVERIFY(server.storedObjects(u"avatars"_s).isEmpty());
    }

    // A large data write on a nearly full disk: the data API's refusal, in the same words.
    void largeWriteOnAFullDisk() {
        server::ServerSettings settings;
        // The same unmeetable floor as the first storage row, so the data API is held to the very
        // same kDiskFull sentence.
        settings.minFreeBytes = 1LL << 60;
        testsupport::TestServer server(settings);
        testsupport::FixtureSchool school(server);
        const auto client = testsupport::clientFor(server, school.admin);
        // The content is 100 * 1024 'a' characters (about 100 KiB), which makes this a large write
        // rather than a small row.
        const QJsonObject row{{u"id"_s, u"note-large"_s},
                              {u"school_id"_s, school.schoolId},
                              {u"title"_s, u"Avviso"_s},
                              {u"content"_s, QString(100 * 1024, u'a')},
                              {u"date"_s, u"2026-12-16T09:00:00"_s}};
        try {
            await(client->from(u"announcements"_s).insert(row).execute());
            QFAIL("the write was taken");
        } catch (const std::exception& error) {
            QCOMPARE(ErrorHandler::getMessage(error), kDiskFull);
        }
        // select=id asks only for ids. An empty result shows that the refused insert stored no row
        // at all.
        QVERIFY(server.rows(u"announcements"_s, u"select=id"_s).isEmpty());
    }
};

PIMBROOK_TEST_CLASS(SpaceRefusalsTest)
#include "test_space_refusals.moc"
